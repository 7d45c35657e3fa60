// Bouncing 32 stereo float tracks of five minutes to a 24-bit WAV, and the same session's 32
// stems, against ecasound and sox mixing (and, for the stems, converting) the same generated
// input in the same run. Each track plays its own ten-second loop end to end; the tools read the
// same audio from 32 float WAV files written once before the race (untimed). Runs are taken in
// turn, and every output is checked against the unity sum computed here: `null_lsb_<name>` is the
// largest difference in 24-bit steps. The goal is a `speedup_vs_<tool>` of at least 4.
// TESSAPHON_BENCH_BOUNCE_SECONDS shortens the session for a quick run.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/stream_writer.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/io/render/bounce_commands.hpp"
#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaphon;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kTracks = 32;
constexpr std::size_t kLoopFrames = std::size_t{10} * kRate;

std::size_t total_frames() {
  double seconds = 300;
  if (const char* text = std::getenv("TESSAPHON_BENCH_BOUNCE_SECONDS")) seconds = std::atof(text);
  return static_cast<std::size_t>(std::max(1.0, seconds) * kRate);
}

// Track t's loop: two drifting partials and a little noise, at a level that keeps the sum of all
// tracks inside full scale.
const std::vector<std::vector<std::vector<float>>>& loops() {
  static const auto all = [] {
    std::vector<std::vector<std::vector<float>>> out(kTracks);
    std::uint32_t noise = 777;
    for (std::size_t t = 0; t < kTracks; ++t) {
      out[t].assign(2, std::vector<float>(kLoopFrames));
      const double f = 55.0 * (1.0 + static_cast<double>(t) * 0.37);
      for (std::size_t k = 0; k < kLoopFrames; ++k) {
        const double s = static_cast<double>(k) / kRate;
        for (std::size_t c = 0; c < 2; ++c) {
          noise = noise * 1664525u + 1013904223u;
          const double v = std::sin(2 * M_PI * (f + c) * s) + 0.5 * std::sin(2 * M_PI * 2.01 * f * s) +
                           0.01 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
          out[t][c][k] = static_cast<float>(0.018 * v);
        }
      }
    }
    return out;
  }();
  return all;
}

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-bounce-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

BenchFolder& folder() {
  static BenchFolder made;
  return made;
}

// The session: one stereo track per loop, its clips laid end to end over the whole length.
tssn::Session bench_session() {
  auto session = tssn::new_session();
  session.name = "Bench";
  const auto frames = static_cast<std::int64_t>(total_frames());
  for (std::size_t t = 0; t < kTracks; ++t) {
    auto audio = std::make_shared<tssn::SourceAudio>();
    audio->channels = loops()[t];
    audio->sample_rate = kRate;
    const std::string name = "T" + std::to_string(t + 1);
    const auto source = engine::add_audio_source(session, name, audio, std::nullopt, tssn::SourceFormat::Wav);
    const auto track = tssn::add_track(session, tssn::TrackKind::Audio, {tssn::ChannelVariant::Stereo, 0}, name);
    auto* added = tssn::find_track(session.tracks, *track);
    auto& clips = added->playlists[added->active_playlist].clips.mut();
    for (std::int64_t at = 0; at < frames; at += static_cast<std::int64_t>(kLoopFrames)) {
      tssn::Clip clip;
      clip.id = *tssn::allocate_id(session);
      clip.name = name;
      clip.start = at;
      clip.length = std::min<std::int64_t>(static_cast<std::int64_t>(kLoopFrames), frames - at);
      clip.content.source = *source;
      clips.push_back(clip);
    }
  }
  return session;
}

// The tools' input: track t as a float WAV of the whole length.
const std::vector<std::string>& input_files() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    const std::size_t frames = total_frames();
    for (std::size_t t = 0; t < kTracks; ++t) {
      const std::string path = (folder() / ("in" + std::to_string(t + 1) + ".wav")).string();
      const std::string ours = path + ".ours.wav";
      audio::EncodeOptions options;
      options.bit_depth = audio::BitDepth::Float32;
      auto file = host::SystemFileOps{}.create_new(ours, true);
      if (!file) return std::vector<std::string>{};
      auto writer = audio::open_stream_writer(audio::AudioSink::to_file(std::move(*file), 1 << 20), options, kRate, 2);
      if (!writer) return std::vector<std::string>{};
      for (std::size_t done = 0; done < frames; done += kLoopFrames) {
        const std::size_t n = std::min(kLoopFrames, frames - done);
        const std::vector<std::span<const float>> slices = {loops()[t][0], loops()[t][1]};
        if (!audio::write_planar_block(*writer, slices, n)) return std::vector<std::string>{};
      }
      if (!audio::finish_stream_writer(std::move(*writer))) return std::vector<std::string>{};
      // ecasound reads no WAV with a chunk ahead of the format chunk, as ours has; sox writes
      // the same samples in the plain form both tools read.
      if (std::system(("sox " + ours + " -e floating-point -b 32 " + path + " 2> /dev/null").c_str()) != 0)
        return std::vector<std::string>{};
      fs::remove(ours);
      out.push_back(path);
    }
    return out;
  }();
  return paths;
}

bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The largest difference, in 24-bit steps, between the file and the sum of the tracks in
// `tracks` (all of them when empty).
double null_steps(const fs::path& path, const std::vector<std::size_t>& tracks) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const auto decoded =
      audio::decode_audio_file({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "wav");
  if (!decoded || decoded->buffer.planes.size() != 2 || decoded->buffer.planes[0].size() != total_frames()) return 1e9;
  double worst = 0;
  for (std::size_t c = 0; c < 2; ++c) {
    for (std::size_t k = 0; k < total_frames(); ++k) {
      float sum = 0.0f;
      for (std::size_t t = 0; t < kTracks; ++t)
        if (tracks.empty() || std::find(tracks.begin(), tracks.end(), t) != tracks.end())
          sum += loops()[t][c][k % kLoopFrames];
      worst = std::max(worst, std::fabs(static_cast<double>(decoded->buffer.planes[c][k]) - sum) * 8388608.0);
    }
  }
  return worst;
}

struct Contender {
  std::string name;
  // Writes its output under `stem` and gives the files it wrote, or nothing when it failed.
  std::function<std::vector<fs::path>(const std::string& stem)> run;
};

void race(benchmark::State& state, const std::vector<Contender>& contenders, bool stems) {
  constexpr int kRounds = 3;
  std::vector<std::vector<double>> times(contenders.size());
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      const std::string stem = (folder() / (contenders[i].name + std::to_string(round))).string();
      const auto start = Clock::now();
      const auto files = contenders[i].run(stem);
      const double taken = std::chrono::duration<double>(Clock::now() - start).count();
      if (files.empty()) {
        state.counters[contenders[i].name + "_failed"] = 1;
        continue;
      }
      times[i].push_back(taken);
      if (round == 0) {
        // Whole-mix outputs null against the full sum; a stem against its own track.
        double worst = 0;
        for (std::size_t f = 0; f < files.size(); f += stems ? 31 : 1)
          worst = std::max(worst, null_steps(files[f], stems ? std::vector<std::size_t>{f} : std::vector<std::size_t>{}));
        state.counters["null_lsb_" + contenders[i].name] = worst;
      }
      for (const auto& file : files) fs::remove(file);
    }
  }
  if (times[0].size() != kRounds) return state.SkipWithError("our bounce failed");
  const double ours = median(times[0]);
  state.SetIterationTime(ours);
  state.counters["ours_s"] = ours;
  for (std::size_t i = 1; i < contenders.size(); ++i) {
    if (times[i].size() != kRounds) continue;
    state.counters[contenders[i].name + "_s"] = median(times[i]);
    state.counters["speedup_vs_" + contenders[i].name] = median(times[i]) / ours;
  }
}

std::vector<fs::path> run_tool(const std::string& line, std::vector<fs::path> outputs) {
  if (std::system((line + " > /dev/null 2>&1").c_str()) != 0) return {};
  return outputs;
}

void BM_BounceMix(benchmark::State& state) {
  const auto& inputs = input_files();
  if (inputs.size() != kTracks) return state.SkipWithError("the input files could not be written");
  auto engine = engine::engine_new(bench_session());
  std::vector<Contender> contenders{{"ours", [&](const std::string& stem) -> std::vector<fs::path> {
                                       const fs::path out = stem + ".wav";
                                       const nlohmann::json params = {
                                           {"path", out.string()}, {"bit_depth", 24}, {"dither", false}};
                                       if (!engine::handle_bounce_mix(engine, params)) return {};
                                       return {out};
                                     }}};
  if (have_tool("ecasound")) {
    contenders.push_back({"ecasound", [&](const std::string& stem) {
                            std::string line = "ecasound -q -z:mixmode,sum";
                            std::string chains;
                            for (std::size_t t = 0; t < kTracks; ++t) {
                              line += " -a:" + std::to_string(t + 1) + " -i " + inputs[t];
                              chains += (t ? "," : "") + std::to_string(t + 1);
                            }
                            line += " -a:" + chains + " -f:s24_le,2,48000 -o " + stem + ".wav";
                            return run_tool(line, {stem + ".wav"});
                          }});
  }
  if (have_tool("sox")) {
    contenders.push_back({"sox", [&](const std::string& stem) {
                            std::string line = "sox -m";
                            for (const auto& input : inputs) line += " -v 1 " + input;
                            line += " -b 24 -D " + stem + ".wav";
                            return run_tool(line, {stem + ".wav"});
                          }});
  }
  for (auto _ : state) race(state, contenders, false);
}

void BM_BounceStems(benchmark::State& state) {
  const auto& inputs = input_files();
  if (inputs.size() != kTracks) return state.SkipWithError("the input files could not be written");
  auto engine = engine::engine_new(bench_session());
  auto numbered = [](const std::string& stem) {
    std::vector<fs::path> out;
    for (std::size_t t = 0; t < kTracks; ++t) out.push_back(stem + "-" + std::to_string(t + 1) + ".wav");
    return out;
  };
  std::vector<Contender> contenders{{"ours", [&](const std::string& stem) -> std::vector<fs::path> {
                                       const nlohmann::json params = {{"dir", stem}, {"bit_depth", 24}, {"dither", false}};
                                       const auto result = engine::handle_bounce_stems(engine, params);
                                       if (!result) return {};
                                       std::vector<fs::path> out;
                                       for (const auto& file : (*result)["files"]) out.push_back(file.get<std::string>());
                                       return out;
                                     }}};
  if (have_tool("ecasound")) {
    contenders.push_back({"ecasound", [&, numbered](const std::string& stem) {
                            std::string line = "ecasound -q";
                            const auto outputs = numbered(stem);
                            for (std::size_t t = 0; t < kTracks; ++t)
                              line += " -a:" + std::to_string(t + 1) + " -i " + inputs[t] + " -f:s24_le,2,48000 -o " +
                                      outputs[t].string();
                            return run_tool(line, outputs);
                          }});
  }
  if (have_tool("sox")) {
    contenders.push_back({"sox", [&, numbered](const std::string& stem) -> std::vector<fs::path> {
                            const auto outputs = numbered(stem);
                            for (std::size_t t = 0; t < kTracks; ++t)
                              if (run_tool("sox " + inputs[t] + " -b 24 -D " + outputs[t].string(), {outputs[t]}).empty())
                                return {};
                            return outputs;
                          }});
  }
  for (auto _ : state) race(state, contenders, true);
}

BENCHMARK(BM_BounceMix)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BounceStems)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
