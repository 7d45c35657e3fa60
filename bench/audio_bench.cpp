// Streaming an hour of stereo 48 kHz float audio to a 24-bit WAV file and to a FLAC file, the
// way a bounce does, against the same conversions by sox and flac on the same input in the same
// run. The input is written once as a float WAV; the external tools are timed with a steady
// clock around std::system, in rounds taken in turn with ours (see `race`). The goal is a
// `speedup_vs_<tool>` of at least 1. TESSAPHON_BENCH_AUDIO_SECONDS shortens the audio for a
// quick run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/audio/stream_writer.hpp"
#include "tessaphon/host/file_ops.hpp"

namespace {

using namespace tessaphon::audio;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 48000;
constexpr std::uint16_t kChannels = 2;
constexpr std::size_t kBlockFrames = 4096;
constexpr std::size_t kLoopFrames = std::size_t{60} * kRate;  // one minute, repeated

std::uint64_t total_frames() {
  double seconds = 3600;
  if (const char* text = std::getenv("TESSAPHON_BENCH_AUDIO_SECONDS")) seconds = std::atof(text);
  return static_cast<std::uint64_t>(std::max(1.0, seconds) * kRate);
}

// A minute of music-like stereo: chords of drifting partials under a slow envelope, with a
// little noise, so that FLAC has the kind of work a real mix gives it.
const std::vector<std::vector<float>>& loop() {
  static const std::vector<std::vector<float>> planes = [] {
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(kLoopFrames));
    std::uint32_t noise = 12345;
    for (std::size_t k = 0; k < kLoopFrames; ++k) {
      const double t = static_cast<double>(k) / kRate;
      const double envelope = 0.5 + 0.4 * std::sin(2 * M_PI * 0.25 * t);
      for (std::size_t c = 0; c < kChannels; ++c) {
        double v = 0;
        for (int p = 1; p <= 5; ++p)
          v += std::sin(2 * M_PI * (110.0 * p + 0.7 * static_cast<double>(c)) * t +
                        0.3 * std::sin(2 * M_PI * 0.1 * p * t)) /
               p;
        noise = noise * 1664525u + 1013904223u;
        v = 0.35 * envelope * v + 0.002 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
        out[c][k] = static_cast<float>(v);
      }
    }
    return out;
  }();
  return planes;
}

class Folder {
 public:
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaphon-audio-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

const Folder& folder() {
  static const Folder value;
  return value;
}

// Streams `frames` frames of the loop into a new file at `path`; false on any failure.
bool stream_to_file(const std::string& path, const EncodeOptions& settings,
                    std::uint64_t frames) {
  auto file = tessaphon::host::SystemFileOps().create_new(path, true);
  if (!file) return false;
  auto writer = open_stream_writer(AudioSink::to_file(std::move(*file), std::size_t{1} << 20),
                                   settings, kRate, kChannels);
  if (!writer) return false;
  const auto& planes = loop();
  std::span<const float> block[kChannels];
  for (std::uint64_t done = 0; done < frames;) {
    const std::size_t at = static_cast<std::size_t>(done % kLoopFrames);
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>({kBlockFrames, kLoopFrames - at, frames - done}));
    for (std::size_t c = 0; c < kChannels; ++c) block[c] = std::span(planes[c]).subspan(at, count);
    if (!write_planar_block(*writer, block, count)) return false;
    done += count;
  }
  return finish_stream_writer(std::move(*writer)).has_value();
}

EncodeOptions settings(OutputFormat format, BitDepth depth) {
  EncodeOptions s;
  s.format = format;
  s.bit_depth = depth;
  // sox adds no dither when it writes 24 bits, so neither do we here: both do the same work.
  s.dither = false;
  s.layout = ChannelLayout{0x3, kChannels};
  return s;
}

// The float WAV every contender reads, written once.
const std::string& input_file() {
  static const std::string path = [] {
    const std::string p = folder().file("input-float.wav");
    if (!stream_to_file(p, settings(OutputFormat::Wav, BitDepth::Float32), total_frames()))
      return std::string();
    // Written back once here, so that no contender pays for it.
    ::sync();
    return p;
  }();
  return path;
}

bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds of processor time (user and system) used so far by `who`.
double processor_seconds(int who) {
  struct rusage usage {};
  ::getrusage(who, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What one run took: wall-clock and processor seconds; a negative wall time when it failed.
struct Timing {
  double wall = -1;
  double processor = 0;
};

// One way of producing the output file: it writes `output` and returns its timing.
struct Contender {
  std::string name;
  std::function<Timing(const std::string& output)> run;
};

Contender ours(OutputFormat format) {
  return {"ours", [format](const std::string& output) {
            const double processor = processor_seconds(RUSAGE_THREAD);
            const auto start = Clock::now();
            if (!stream_to_file(output, settings(format, BitDepth::Int24), total_frames()))
              return Timing{};
            return Timing{seconds_since(start), processor_seconds(RUSAGE_THREAD) - processor};
          }};
}

// Runs a shell command with `{out}` replaced by the output path.
Contender tool(std::string name, std::string command) {
  return {std::move(name), [command = std::move(command)](const std::string& output) {
            std::string line = command;
            line.replace(line.find("{out}"), 5, output);
            const double processor = processor_seconds(RUSAGE_CHILDREN);
            const auto start = Clock::now();
            // Their warnings (sox on extensible float headers, flac on foreign chunks) are noise
            // here; the exit status tells success.
            const int status = std::system((line + " 2> /dev/null").c_str());
            const double taken = seconds_since(start);
            if (status != 0) return Timing{};
            return Timing{taken, processor_seconds(RUSAGE_CHILDREN) - processor};
          }};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Times every contender `kRounds` times, taking turns, after one untimed run that only warms
// up. Every run starts right after the previous run's output is deleted. The output's pages
// then come from memory that was just freed, the same for every run, and no writeback of an
// earlier file is pending. (On a virtual machine that hands freed memory back to its host, a
// write into memory untouched for a few seconds costs several times more than one into memory
// just freed, which would otherwise decide the race by the order of the runs.) Counters, per
// contender: its median seconds and, against ours, the ratio of the medians
// (`speedup_vs_<name>`, the goal being at least 1), the smallest ratio of one round
// (`worst_vs_<name>`) and the ratio of the median processor times (`cpu_vs_<name>`), which
// tells more than the clock when other work shares the processors.
void race(benchmark::State& state, const std::vector<Contender>& contenders, const char* ext) {
  constexpr int kRounds = 3;
  std::vector<std::vector<double>> times(contenders.size()), processor(contenders.size());
  std::string previous;
  std::uintmax_t ours_bytes = 0;
  auto run = [&](std::size_t i, int round) {
    const std::string output =
        folder().file((contenders[i].name + "-" + std::to_string(round) + "." + ext).c_str());
    if (!previous.empty()) std::filesystem::remove(previous);
    previous = output;
    return contenders[i].run(output);
  };
  for (std::size_t i = 0; i < contenders.size(); ++i)
    if (run(i, -1).wall < 0) state.counters[contenders[i].name + "_failed"] = 1;
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t i = 0; i < contenders.size(); ++i)
      if (const Timing taken = run(i, round); taken.wall >= 0) {
        times[i].push_back(taken.wall);
        processor[i].push_back(taken.processor);
        if (i == 0) ours_bytes = std::filesystem::file_size(previous);
      }
  if (!previous.empty()) std::filesystem::remove(previous);

  if (times[0].size() != kRounds) return state.SkipWithError("our output could not be written");
  const double ours_s = median(times[0]);
  state.SetIterationTime(ours_s);
  state.counters["ours_s"] = ours_s;
  state.counters["realtime_x"] = static_cast<double>(total_frames()) / kRate / ours_s;
  state.counters["ours_MB"] = static_cast<double>(ours_bytes) / 1e6;
  for (std::size_t i = 1; i < contenders.size(); ++i) {
    const std::string& name = contenders[i].name;
    if (times[i].size() != kRounds) continue;
    double worst = times[i][0] / times[0][0];
    for (int round = 1; round < kRounds; ++round)
      worst = std::min(worst, times[i][round] / times[0][round]);
    state.counters[name + "_s"] = median(times[i]);
    state.counters["speedup_vs_" + name] = median(times[i]) / ours_s;
    state.counters["worst_vs_" + name] = worst;
    state.counters["cpu_vs_" + name] = median(processor[i]) / median(processor[0]);
  }
}

void BM_StreamWav24(benchmark::State& state) {
  const std::string& input = input_file();
  if (input.empty()) return state.SkipWithError("the input file could not be written");
  std::vector<Contender> contenders{ours(OutputFormat::Wav)};
  if (have_tool("sox")) contenders.push_back(tool("sox", "sox " + input + " -b 24 {out}"));
  for (auto _ : state) race(state, contenders, "wav");
}

void BM_StreamFlac24(benchmark::State& state) {
  const std::string& input = input_file();
  if (input.empty()) return state.SkipWithError("the input file could not be written");
  std::vector<Contender> contenders{ours(OutputFormat::Flac)};
  // flac reads no float WAV: it gets the 24-bit file that sox converts (untimed), so its time
  // covers the encoding alone. sox converts and encodes in one go.
  const std::string pcm = folder().file("flac-input-24.wav");
  if (have_tool("flac") && have_tool("sox") &&
      std::system(("sox " + input + " -b 24 " + pcm + " 2> /dev/null").c_str()) == 0) {
    ::sync();
    contenders.push_back(tool("flac", "flac -5 -s -f -o {out} " + pcm));
  }
  if (have_tool("sox")) contenders.push_back(tool("sox", "sox " + input + " -b 24 -C 5 {out}"));
  for (auto _ : state) race(state, contenders, "flac");
  std::filesystem::remove(pcm);
}

BENCHMARK(BM_StreamWav24)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StreamFlac24)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace
