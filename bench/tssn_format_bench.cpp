// Reading and writing a large track list (50 tracks of 20,000 clips each). Reports the text's
// size, the read speed against `jq empty` on the same file (when jq is installed) and the peak
// memory of a read as a multiple of the text's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/track.hpp"
#include "tessaphon/tssn/track_creation.hpp"

using namespace tessaphon::tssn;

namespace {

constexpr int kTracks = 50;
constexpr int kClipsPerTrack = 20000;
const char* const kFile = "/tmp/tssn_format_bench_tracks.json";

TrackList make_tracks() {
  TrackList tracks;
  std::uint64_t id = 1;
  for (int t = 0; t < kTracks; ++t) {
    Track track = new_track(id++, "Track " + std::to_string(t + 1), TrackKind::Audio,
                            {ChannelVariant::Stereo}, {static_cast<std::uint8_t>(t), 90, 200});
    auto& clips = track.playlists[0].clips;
    clips.reserve(kClipsPerTrack);
    for (int c = 0; c < kClipsPerTrack; ++c) {
      Clip clip;
      clip.id = id++;
      clip.name = "Take " + std::to_string(c) + " of track " + std::to_string(t + 1);
      clip.start = std::int64_t{c} * 48000;
      clip.length = 44100 + c % 977;
      clip.content = {ClipContent::Kind::Audio, 7 + static_cast<std::uint64_t>(c % 13), c * 3, {}};
      clip.gain_db = -1.5f + 0.001f * static_cast<float>(c % 100);
      if (c % 4 == 0) clip.gain_env = {{0, -6.0f}, {22050, 0.25f}};
      clip.fade_in = {480, FadeShape::SCurve, 0.125f};
      clip.fade_out = {960, FadeShape::EqualPower, 0.0f};
      if (c % 3 == 0) clip.color = Rgb{200, 40, 12};
      clip.stretch = c % 5 == 0 ? 0.75 : 1.0;
      clips.push_back(std::move(clip));
    }
    tracks.push_back(std::move(track));
  }
  return tracks;
}

const TrackList& tracks() {
  static const TrackList value = make_tracks();
  return value;
}

const std::string& text() {
  static const std::string value = [] {
    std::string t = to_json_text(tracks());
    std::ofstream(kFile, std::ios::binary) << t;
    return t;
  }();
  return value;
}

long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

void BM_WriteTracks(benchmark::State& state) {
  const auto& t = tracks();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Measured first, then written into a buffer of the exact size.
    JsonWriter counter = JsonWriter::counter();
    write_json(counter, t);
    JsonWriter out;
    out.reserve(counter.size());
    write_json(out, t);
    bytes = out.size();
    benchmark::DoNotOptimize(out.text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["text_MiB"] = static_cast<double>(bytes) / 1048576.0;
}

void BM_ReadTracks(benchmark::State& state) {
  const std::string& t = text();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto read = from_json_text<TrackList>(t);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!read) state.SkipWithError(read.error().display().c_str());
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(t.size()) * state.iterations());
  // The same file through `jq empty`, which parses it and prints nothing.
  const std::string command = std::string("jq empty ") + kFile + " 2>/dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double jq = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc == 0) {
    state.counters["jq_seconds"] = jq;
    state.counters["speed_vs_jq"] = jq / seconds;
  }
}

// Peak resident memory of reading the file: the text read from disk plus the records, against
// the text's size. The peak mark is reset first, so earlier work does not count.
void BM_ReadPeakMemory(benchmark::State& state) {
  (void)text();
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kib("VmRSS:");
    std::size_t size = 0;
    {
      std::ifstream in(kFile, std::ios::binary);
      std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      size = file.size();
      auto read = from_json_text<TrackList>(file);
      benchmark::DoNotOptimize(read);
      const long peak = status_kib("VmHWM:");
      state.counters["peak_over_text"] =
          static_cast<double>(peak - before) * 1024.0 / static_cast<double>(size);
    }
  }
}

}  // namespace

BENCHMARK(BM_WriteTracks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTracks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
