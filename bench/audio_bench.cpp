// Streaming an hour of stereo 48 kHz float audio to a 24-bit WAV file and to a FLAC file, the
// way a bounce does, against the same conversions by sox and flac on the same input in the same
// run. The input is written once as a float WAV; the external tools are timed with a steady
// clock around std::system. Counters: seconds taken by each and `speedup_vs_<tool>` (the tool's
// time divided by ours; the goal is at least 1). TESSAPHON_BENCH_AUDIO_SECONDS shortens the
// audio for a quick run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
bool stream_to_file(const std::string& path, const AudioWriteSettings& settings,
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

AudioWriteSettings settings(AudioFileFormat format, BitDepth depth) {
  AudioWriteSettings s;
  s.format = format;
  s.sample_format = depth;
  // sox adds no dither when it writes 24 bits, so neither do we here: both do the same work.
  s.dither = false;
  s.layout = ChannelLayout{0x3, kChannels};
  return s;
}

// The float WAV every contender reads, written once.
const std::string& input_file() {
  static const std::string path = [] {
    const std::string p = folder().file("input-float.wav");
    return stream_to_file(p, settings(AudioFileFormat::Wav, BitDepth::Float32), total_frames())
               ? p
               : std::string();
  }();
  return path;
}

bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// Every contender starts with no dirty pages waiting, so none pays for another's writeback.
void settle() {
  ::sync();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a shell command and returns its time, or a negative number when it failed.
double time_command(const std::string& command) {
  settle();
  const auto start = Clock::now();
  // Their warnings (sox on extensible float headers, flac on foreign chunks) are noise here;
  // the exit status tells success.
  const int status = std::system((command + " 2> /dev/null").c_str());
  const double taken = seconds_since(start);
  return status == 0 ? taken : -1;
}

void report(benchmark::State& state, const char* tool, double ours, double theirs) {
  if (theirs < 0) {
    state.counters[std::string(tool) + "_failed"] = 1;
    return;
  }
  state.counters[std::string(tool) + "_s"] = theirs;
  state.counters[std::string("speedup_vs_") + tool] = theirs / ours;
}

void BM_StreamWav24(benchmark::State& state) {
  const std::string& input = input_file();
  if (input.empty()) return state.SkipWithError("the input file could not be written");
  const std::string ours = folder().file("ours-24.wav");
  double taken = 0;
  for (auto _ : state) {
    settle();
    const auto start = Clock::now();
    if (!stream_to_file(ours, settings(AudioFileFormat::Wav, BitDepth::Int24), total_frames()))
      return state.SkipWithError("the WAV file could not be written");
    taken = seconds_since(start);
    state.SetIterationTime(taken);
  }
  std::filesystem::remove(ours);
  state.counters["ours_s"] = taken;
  state.counters["realtime_x"] = static_cast<double>(total_frames()) / kRate / taken;
  if (have_tool("sox")) {
    const std::string theirs = folder().file("sox-24.wav");
    report(state, "sox", taken, time_command("sox " + input + " -b 24 " + theirs));
    std::filesystem::remove(theirs);
  }
}

void BM_StreamFlac24(benchmark::State& state) {
  const std::string& input = input_file();
  if (input.empty()) return state.SkipWithError("the input file could not be written");
  const std::string ours = folder().file("ours-24.flac");
  double taken = 0;
  for (auto _ : state) {
    settle();
    const auto start = Clock::now();
    if (!stream_to_file(ours, settings(AudioFileFormat::Flac, BitDepth::Int24), total_frames()))
      return state.SkipWithError("the FLAC file could not be written");
    taken = seconds_since(start);
    state.SetIterationTime(taken);
  }
  state.counters["ours_s"] = taken;
  state.counters["realtime_x"] = static_cast<double>(total_frames()) / kRate / taken;
  state.counters["ours_MB"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
  std::filesystem::remove(ours);
  // flac reads no float WAV: it gets the 24-bit file that sox converts (untimed), so its time
  // covers the encoding alone. sox converts and encodes in one go.
  if (have_tool("flac") && have_tool("sox")) {
    const std::string pcm = folder().file("flac-input-24.wav");
    if (std::system(("sox " + input + " -b 24 " + pcm + " 2> /dev/null").c_str()) == 0) {
      const std::string theirs = folder().file("flac-5.flac");
      report(state, "flac", taken, time_command("flac -5 -s -f -o " + theirs + " " + pcm));
      std::filesystem::remove(theirs);
    }
    std::filesystem::remove(pcm);
  }
  if (have_tool("sox")) {
    const std::string theirs = folder().file("sox-24.flac");
    report(state, "sox", taken, time_command("sox " + input + " -b 24 -C 5 " + theirs));
    std::filesystem::remove(theirs);
  }
}

BENCHMARK(BM_StreamWav24)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StreamFlac24)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace
