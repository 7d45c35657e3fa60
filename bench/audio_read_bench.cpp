// Decoding an hour of stereo audio to 32-bit float: a 24-bit WAV, its FLAC and a 128 kb/s MP3,
// each against the reference tools decoding the same file to raw float in the same run (sox,
// `flac -d`, mpg123, `ffmpeg -f f32le`). The inputs are made once by sox, flac and lame. Ours
// decodes the opened file whole into planes, as the engine loads a session's sources: the own
// readers read it range by range, the general decoding library takes it into memory. Counters:
// `ratio_vs_<tool>` is our median time over the tool's (goals: WAV at most 1.0 against sox,
// FLAC and MP3 at most 1.2 against ffmpeg). TESSAPHON_BENCH_AUDIO_SECONDS shortens the audio.
// One core: the tools run one at a time, and so does ours.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_input.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int seconds_of_audio() {
  if (const char* text = std::getenv("TESSAPHON_BENCH_AUDIO_SECONDS")) return std::max(1, std::atoi(text));
  return 3600;
}

const fs::path& folder() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-read-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fs::path();
    return fs::path(pattern);
  }();
  // The hour of audio takes about a gigabyte on disk: it goes when the run ends. The handler is
  // registered once the path exists, so it runs before the path is destroyed.
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }) == 0;
  (void)cleanup;
  return path;
}

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// The three inputs, made on first use: music-like partials with a little noise.
std::string input(const std::string& ext) {
  const auto wav = (folder() / "in.wav").string();
  static const bool made = [&] {
    const auto seconds = std::to_string(seconds_of_audio());
    const std::string synth = "sox -n -r 44100 -c 2 -b 24 " + wav + " synth " + seconds +
                              " sine 110 sine 165 synth pinknoise mix tremolo 0.25 40 gain -6 2> /dev/null";
    return std::system(synth.c_str()) == 0 &&
           std::system(("flac -s -f -o " + (folder() / "in.flac").string() + " " + wav + " 2> /dev/null").c_str()) == 0 &&
           std::system(("lame --quiet -b 128 " + wav + " " + (folder() / "in.mp3").string()).c_str()) == 0;
  }();
  return made ? (folder() / ("in." + ext)).string() : "";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double time_ours(const std::string& path) {
  const auto start = Clock::now();
  auto source = tessaphon::audio::file_byte_source(tessaphon::base::FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
  if (!source) return -1.0;
  const auto decoded = tessaphon::audio::decode_audio_source(*source, std::nullopt);
  const double taken = std::chrono::duration<double>(Clock::now() - start).count();
  return decoded ? taken : -1.0;
}

double time_tool(const std::string& command) {
  const auto start = Clock::now();
  const int status = std::system((command + " > /dev/null 2> /dev/null").c_str());
  const double taken = std::chrono::duration<double>(Clock::now() - start).count();
  return status == 0 ? taken : -1.0;
}

struct Tool {
  const char* name;
  std::string command;
};

// Three rounds, ours and each tool in turn, after one untimed warm-up of each.
void race(benchmark::State& state, const std::string& path, const std::vector<Tool>& tools) {
  if (path.empty()) return state.SkipWithError("the inputs could not be made");
  constexpr int kRounds = 3;
  std::vector<double> ours;
  std::vector<std::vector<double>> theirs(tools.size());
  time_ours(path);
  for (const auto& tool : tools) time_tool(tool.command);
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(time_ours(path));
    for (std::size_t i = 0; i < tools.size(); ++i) theirs[i].push_back(time_tool(tools[i].command));
  }
  if (*std::min_element(ours.begin(), ours.end()) < 0) return state.SkipWithError("our decode failed");
  const double ours_s = median(ours);
  state.SetIterationTime(ours_s);
  state.counters["ours_s"] = ours_s;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    if (*std::min_element(theirs[i].begin(), theirs[i].end()) < 0) {
      state.counters[std::string(tools[i].name) + "_failed"] = 1;
      continue;
    }
    state.counters[std::string(tools[i].name) + "_s"] = median(theirs[i]);
    state.counters[std::string("ratio_vs_") + tools[i].name] = ours_s / median(theirs[i]);
  }
}

std::vector<Tool> available(std::vector<Tool> tools) {
  std::erase_if(tools, [](const Tool& t) {
    const auto program = t.command.substr(0, t.command.find(' '));
    return !have(program.c_str());
  });
  return tools;
}

void BM_DecodeWav24(benchmark::State& state) {
  const auto path = input("wav");
  const auto tools = available({{"sox", "sox " + path + " -t f32 -"}, {"ffmpeg", "ffmpeg -v error -i " + path + " -f f32le -"}});
  for (auto _ : state) race(state, path, tools);
}

void BM_DecodeFlac24(benchmark::State& state) {
  const auto path = input("flac");
  const auto tools = available({{"flac", "flac -d -s -c --force-raw-format --endian=little --sign=signed " + path},
                                {"ffmpeg", "ffmpeg -v error -i " + path + " -f f32le -"}});
  for (auto _ : state) race(state, path, tools);
}

void BM_DecodeMp3(benchmark::State& state) {
  const auto path = input("mp3");
  const auto tools = available({{"mpg123", "mpg123 -q -e f32 -s " + path},
                                {"ffmpeg", "ffmpeg -v error -i " + path + " -f f32le -"}});
  for (auto _ : state) race(state, path, tools);
}

BENCHMARK(BM_DecodeWav24)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeFlac24)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeMp3)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
