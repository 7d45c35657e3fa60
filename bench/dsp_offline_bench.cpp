// The offline routines on one minute of generated stereo audio, each next to a well-known peer
// doing the same job on the same file in the same run: resampling against `sox rate`, loudness
// against ffmpeg's ebur128 filter (the two readings are reported and must agree within 0.1 LU),
// stretching against `sox tempo` (and ten minutes at 48 kHz stretched by 1.5, where the goal is at
// most sox's time). Also transient detection per minute of audio and each
// instrument's cost per sounding voice per sample. Peers missing from PATH are skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/dsp/offline/loudness.hpp"
#include "tessaphon/dsp/offline/time_stretch.hpp"
#include "tessaphon/dsp/offline/transients.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tessaphon/dsp/resample.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Channels = std::vector<std::vector<float>>;

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kMinute = 60 * kRate;

// A minute of stereo: a melody of decaying tones over quiet noise, with louder and softer bars so
// that the loudness gates have work to do.
Channels music() {
  Channels x(2, std::vector<float>(kMinute));
  std::uint32_t noise = 12345;
  const double notes[] = {220.0, 277.18, 329.63, 440.0, 392.0, 329.63, 293.66, 246.94};
  const std::size_t beat = kRate / 4;
  for (std::size_t i = 0; i < kMinute; ++i) {
    const std::size_t n = i / beat;
    const double t = static_cast<double>(i % beat) / kRate;
    const double bar_level = (n / 16) % 3 == 2 ? 0.05 : 0.4;
    const double tone =
        bar_level * std::exp(-6.0 * t) * std::sin(2 * std::numbers::pi * notes[n % 8] * t);
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const double hiss = 0.01 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
    x[0][i] = static_cast<float>(tone + hiss);
    x[1][i] = static_cast<float>(0.8 * tone - hiss);
  }
  return x;
}

void write_float_wav(const fs::path& path, const Channels& channels, std::uint32_t rate) {
  const auto frames = static_cast<std::uint32_t>(channels[0].size());
  const auto count = static_cast<std::uint16_t>(channels.size());
  const std::uint32_t data_bytes = frames * count * 4;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(count);
  u32(rate);
  u32(rate * count * 4);
  u16(static_cast<std::uint16_t>(count * 4));
  u16(32);
  out.write("data", 4);
  u32(data_bytes);
  for (std::uint32_t i = 0; i < frames; ++i)
    for (const auto& c : channels) out.write(reinterpret_cast<const char*>(&c[i]), 4);
}

// The shared input: one folder per run, removed at exit.
struct Fixture {
  fs::path dir;
  fs::path input;
  Channels audio = music();
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-dsp-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    input = dir / "music.wav";
    write_float_wav(input, audio, kRate);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Runs a peer program with fixed arguments (no shell); its stderr is kept in `err_file` when given.
// Returns the exit status, or none when it could not be started.
std::optional<int> run_peer(const std::vector<std::string>& argv,
                            const fs::path& err_file = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

bool have(const char* program) {
  return run_peer({program, "--version"}).value_or(127) != 127;
}

void time_peer(benchmark::State& state, const std::vector<std::string>& argv) {
  if (!have(argv[0].c_str())) {
    state.SkipWithError((argv[0] + " is not installed").c_str());
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto status = run_peer(argv);
    const auto end = std::chrono::steady_clock::now();
    if (status.value_or(1) != 0) {
      state.SkipWithError((argv[0] + " failed").c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

// --- resampling: 44.1 kHz to 48 kHz (a polyphase bank) and to 47,999 Hz (per-sample kernel).

void BM_Resample(benchmark::State& state) {
  const auto to = static_cast<std::uint32_t>(state.range(0));
  const auto& f = fixture();
  for (auto _ : state) {
    auto out = tessaphon::dsp::resample_windowed_sinc(f.audio, kRate, to);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Resample)->Arg(48000)->Arg(47999)->Unit(benchmark::kMillisecond);

void BM_ResampleSoxRate(benchmark::State& state) {
  const auto& f = fixture();
  time_peer(state,
            {"sox", f.input.string(), "-e", "floating-point", (f.dir / "sox_rate.wav").string(),
             "rate", "-v", std::to_string(state.range(0))});
}
BENCHMARK(BM_ResampleSoxRate)
    ->Arg(48000)
    ->Arg(47999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- loudness: ours over the whole minute, then ffmpeg's ebur128 on the same file.

double our_loudness(const Channels& audio) {
  auto meter = tessaphon::dsp::new_loudness_meter(audio.size(), static_cast<float>(kRate));
  tessaphon::dsp::loudness_meter_process(meter, audio, audio[0].size());
  return tessaphon::dsp::integrated_loudness(meter);
}

void BM_Loudness(benchmark::State& state) {
  const auto& f = fixture();
  double lufs = 0.0;
  for (auto _ : state) lufs = our_loudness(f.audio);
  state.counters["LUFS"] = lufs;
}
BENCHMARK(BM_Loudness)->Unit(benchmark::kMillisecond);

// The integrated loudness from ebur128's summary ("I:  -17.3 LUFS").
std::optional<double> ffmpeg_integrated(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  std::optional<double> value;
  while (std::getline(in, line)) {
    const auto at = line.find("I:");
    if (at == std::string::npos || line.find("LUFS") == std::string::npos) continue;
    value = std::strtod(line.c_str() + at + 2, nullptr);
  }
  return value;
}

void BM_LoudnessFfmpegEbur128(benchmark::State& state) {
  const auto& f = fixture();
  if (!have("ffmpeg")) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  const fs::path log = f.dir / "ebur128.log";
  const std::vector<std::string> argv = {
      "ffmpeg",         "-hide_banner",    "-nostats", "-threads", "1",    "-i",
      f.input.string(), "-filter_complex", "ebur128",  "-f",       "null", "-"};
  std::optional<double> theirs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto status = run_peer(argv, log);
    const auto end = std::chrono::steady_clock::now();
    if (status.value_or(1) != 0 || !(theirs = ffmpeg_integrated(log))) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double ours = our_loudness(f.audio);
  state.counters["LUFS"] = *theirs;
  state.counters["ours_minus_theirs_LU"] = ours - *theirs;
  if (std::abs(ours - *theirs) > 0.1)
    state.SkipWithError("integrated loudness differs from ebur128 by more than 0.1 LU");
}
BENCHMARK(BM_LoudnessFfmpegEbur128)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- stretching to 1.25 times the length, keeping the pitch.

void BM_TimeStretch(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto out = tessaphon::dsp::time_stretch(f.audio, 1.25, static_cast<float>(kRate));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TimeStretch)->Unit(benchmark::kMillisecond);

void BM_TimeStretchSoxTempo(benchmark::State& state) {
  const auto& f = fixture();
  time_peer(state, {"sox", f.input.string(), "-e", "floating-point",
                    (f.dir / "sox_tempo.wav").string(), "tempo", "0.8"});
}
BENCHMARK(BM_TimeStretchSoxTempo)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- ten minutes of stereo at 48 kHz stretched to 1.5 times the length, against `sox tempo` on
// the same file (sox writes its result to /dev/null, so neither side pays for writing audio).

constexpr std::uint32_t kLongRate = 48000;

struct LongFixture {
  fs::path dir;
  fs::path input;
  Channels audio;
  LongFixture() {
    const Channels minute = music();
    const std::size_t frames = std::size_t{600} * kLongRate;
    audio.assign(2, std::vector<float>(frames));
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < frames; ++i) audio[c][i] = minute[c][i % kMinute];
    std::string pattern = (fs::temp_directory_path() / "tessaphon-stretch-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    input = dir / "ten_minutes.wav";
    write_float_wav(input, audio, kLongRate);
  }
  ~LongFixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

LongFixture& long_fixture() {
  static LongFixture f;
  return f;
}

void BM_TimeStretchTenMinutes(benchmark::State& state) {
  const auto& f = long_fixture();
  for (auto _ : state) {
    auto out = tessaphon::dsp::time_stretch(f.audio, 1.5, static_cast<float>(kLongRate));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TimeStretchTenMinutes)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TimeStretchTenMinutesSoxTempo(benchmark::State& state) {
  const auto& f = long_fixture();
  time_peer(state, {"sox", f.input.string(), "-e", "floating-point", "-t", "raw", "/dev/null", "tempo",
                    "0.666667"});
}
BENCHMARK(BM_TimeStretchTenMinutesSoxTempo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- transient detection: one iteration is one minute of stereo audio.

void BM_TransientsPerMinute(benchmark::State& state) {
  const auto& f = fixture();
  std::size_t found = 0;
  for (auto _ : state)
    found = tessaphon::dsp::detect_transients(f.audio, static_cast<float>(kRate), 0.5f).size();
  state.counters["transients"] = static_cast<double>(found);
}
BENCHMARK(BM_TransientsPerMinute)->Unit(benchmark::kMillisecond);

// --- instruments: stereo blocks of 512 frames at 48 kHz with `voices` notes sounding.

void BM_InstrumentPerVoice(benchmark::State& state, const char* id) {
  constexpr std::size_t kBlock = 512;
  const auto voices = static_cast<std::uint8_t>(state.range(0));
  auto p = tessaphon::dsp::create_builtin_plugin(id);
  p->prepare(kBlock, 2, 48000.0f);
  auto sample = std::make_shared<const tessaphon::dsp::SampleSource>(Channels{music()[0]},
                                                                     static_cast<float>(kRate));
  p->load_sample(sample);
  p->set_param("loop_mode", 1);  // the sampler loops, so its voices never run out
  Channels audio(2, std::vector<float>(kBlock));
  const bool drums = std::string(id) == "drum_synth";
  std::size_t since_hits = SIZE_MAX;
  for (auto _ : state) {
    // Drums decay by themselves: crashes and rides are struck again every half second.
    if (since_hits >= 24000) {
      p->reset();
      for (std::uint8_t v = 0; v < voices; ++v) {
        const std::uint8_t note =
            drums ? (v % 2 == 0 ? 49 : 51) : static_cast<std::uint8_t>(40 + v);
        p->note_on(0, note, 100);
      }
      since_hits = 0;
    }
    p->process(audio, kBlock);
    since_hits += kBlock;
    benchmark::DoNotOptimize(audio[0].data());
  }
  // Seconds per voice and sample, shown with its prefix (n for nanoseconds).
  state.counters["ns_per_voice_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * voices,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_InstrumentPerVoice, sampler, "sampler")->Arg(1)->Arg(8)->Arg(32);
BENCHMARK_CAPTURE(BM_InstrumentPerVoice, drum_synth, "drum_synth")->Arg(1)->Arg(8)->Arg(24);
BENCHMARK_CAPTURE(BM_InstrumentPerVoice, subtractive_synth, "subtractive_synth")
    ->Arg(1)
    ->Arg(8)
    ->Arg(16);

}  // namespace
