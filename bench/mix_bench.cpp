// Mixing 32 stereo float tracks of five minutes to a 24-bit WAV file with
// `build/tessaphon-tool mix mixdown`, against ecasound and sox mixing the same generated files in
// the same run. Every contender writes the plain unity sum; ours is read back and nulled against
// the sum computed here (`null_peak_dbfs`). The goal is `speedup_vs_ecasound` of at least 4.
// TESSAPHON_BENCH_MIX_SECONDS shortens the tracks for a quick run (the sources are decoded into
// memory by the tool: 32 tracks of five minutes take about 3.7 GB).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/tssn/session.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaphon;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 48000;
constexpr int kTracks = 32;

std::uint64_t frames_per_track() {
  double seconds = 300;
  if (const char* text = std::getenv("TESSAPHON_BENCH_MIX_SECONDS")) seconds = std::atof(text);
  return static_cast<std::uint64_t>(std::max(1.0, seconds) * kRate);
}

// Track k, channel c, sample i: a quiet partial of its own frequency, so the sum of all 32 stays
// well inside full scale and every track is heard in it.
float track_sample(int k, int c, std::uint64_t i) {
  const double f = 55.0 * (k + 1) + 3.0 * c;
  return static_cast<float>(0.02 * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / kRate));
}

struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-mix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Folder() {
    if (std::getenv("TESSAPHON_BENCH_KEEP") != nullptr) return;
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A stereo float WAV with the plain IEEE-float format chunk, the one form every contender reads.
bool write_track(const fs::path& file, int k) {
  const std::uint64_t frames = frames_per_track();
  const std::uint64_t data_bytes = frames * 8;
  std::vector<std::uint8_t> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  put_u32(header, static_cast<std::uint32_t>(36 + data_bytes));
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_u32(header, 16);
  put_u16(header, 3);  // IEEE float
  put_u16(header, 2);
  put_u32(header, kRate);
  put_u32(header, kRate * 8);
  put_u16(header, 8);
  put_u16(header, 32);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  put_u32(header, static_cast<std::uint32_t>(data_bytes));
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  constexpr std::uint64_t kBlock = 8192;
  std::vector<float> block(kBlock * 2);
  for (std::uint64_t at = 0; at < frames; at += kBlock) {
    const std::uint64_t n = std::min(kBlock, frames - at);
    for (std::uint64_t i = 0; i < n; ++i) {
      block[2 * i] = track_sample(k, 0, at + i);
      block[2 * i + 1] = track_sample(k, 1, at + i);
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n * 8));
  }
  return static_cast<bool>(out);
}

bool write_session(const fs::path& doc, const std::vector<fs::path>& files) {
  auto s = tssn::new_session();
  s.sample_rate = kRate;
  for (int k = 0; k < kTracks; ++k) {
    tssn::Source src;
    src.id = 1000 + k;
    src.name = files[k].filename().string();
    src.path = files[k].string();
    src.channels = 2;
    src.frames = frames_per_track();
    src.sample_rate = kRate;
    s.sources.push_back(src);
    tssn::Track t;
    t.id = 1 + k;
    t.name = "Track " + std::to_string(k + 1);
    t.format = {tssn::ChannelVariant::Stereo, 0};
    t.mixer = tssn::new_mixer(t.format);
    tssn::Clip clip;
    clip.id = 2000 + k;
    clip.length = static_cast<std::int64_t>(frames_per_track());
    clip.content.source = src.id;
    tssn::Playlist p;
    p.clips = std::vector<tssn::Clip>{clip};
    t.playlists.push_back(p);
    s.tracks.push_back(t);
  }
  s.next_id = 5000;
  const auto text = tssn::write_session_text(s);
  if (!text) return false;
  std::ofstream(doc) << *text;
  return true;
}

bool have(const char* name) { return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0; }

// The driver beside this benchmark's folder: build/tessaphon-tool for build/bench/mix_bench.
std::string tool_path() {
  if (const char* given = std::getenv("TESSAPHON_TOOL")) return given;
  return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "tessaphon-tool").string();
}

double timed(const std::string& command) {
  const auto start = Clock::now();
  if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) return -1.0;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The largest difference between the file and the unity sum, in dBFS.
double null_peak_dbfs(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto decoded = audio::decode_audio_file(bytes, "wav");
  if (!decoded || decoded->buffer.planes.size() != 2 || decoded->buffer.planes[0].size() != frames_per_track()) return 0.0;
  double worst = 0.0;
  for (std::uint64_t i = 0; i < frames_per_track(); ++i) {
    for (int c = 0; c < 2; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < kTracks; ++k) sum += track_sample(k, c, i);
      worst = std::max(worst, std::fabs(static_cast<double>(decoded->buffer.planes[c][i]) - sum));
    }
  }
  return worst > 0.0 ? 20.0 * std::log10(worst) : -300.0;
}

void BM_Mixdown32Tracks(benchmark::State& state) {
  Folder folder;
  std::vector<fs::path> files;
  for (int k = 0; k < kTracks; ++k) {
    files.push_back(folder.path / ("track" + std::to_string(k + 1) + ".wav"));
    if (!write_track(files.back(), k)) return state.SkipWithError("a track could not be written");
  }
  const fs::path doc = folder.path / "bench.tssn";
  if (!write_session(doc, files)) return state.SkipWithError("the session could not be written");
  ::sync();
  const std::string frames = std::to_string(frames_per_track());
  const fs::path ours_out = folder.path / "ours.wav";
  const std::string ours = tool_path() + " mix mixdown " + doc.string() + " " + ours_out.string() + " --end " + frames +
                           " --depth 24";
  std::string eca = "ecasound -q -z:mixmode,sum -f:f32_le,2," + std::to_string(kRate);
  std::string chains;
  std::string sox = "sox -m";
  for (int k = 0; k < kTracks; ++k) {
    eca += " -a:" + std::to_string(k + 1) + " -i:" + files[k].string();
    chains += (k == 0 ? "" : ",") + std::to_string(k + 1);
    sox += " -v 1 " + files[k].string();
  }
  eca += " -a:" + chains + " -f:s24_le,2," + std::to_string(kRate) + " -o:" + (folder.path / "eca.wav").string();
  sox += " -b 24 " + (folder.path / "sox.wav").string();
  if (std::getenv("TESSAPHON_BENCH_KEEP") != nullptr) std::fprintf(stderr, "%s\n%s\n%s\n", ours.c_str(), eca.c_str(), sox.c_str());
  for (auto _ : state) {
    const double ours_s = timed(ours);
    if (ours_s < 0) return state.SkipWithError("tessaphon-tool mix mixdown failed");
    state.SetIterationTime(ours_s);
    state.counters["ours_s"] = ours_s;
    if (have("ecasound")) {
      const double t = timed(eca);
      if (t > 0) {
        state.counters["ecasound_s"] = t;
        state.counters["speedup_vs_ecasound"] = t / ours_s;
      }
    }
    if (have("sox")) {
      const double t = timed(sox);
      if (t > 0) {
        state.counters["sox_s"] = t;
        state.counters["speedup_vs_sox"] = t / ours_s;
      }
    }
  }
  state.counters["null_peak_dbfs"] = null_peak_dbfs(ours_out);
}

BENCHMARK(BM_Mixdown32Tracks)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace
