// Finding the audio in an hour of stereo 48 kHz 16-bit WAV made of short bursts between silences:
// our Strip Silence preview against `ffmpeg -af silencedetect` with the same threshold and
// duration (-48 dB, 50 ms) on the same file, in the same run. The preview works on a session's
// loaded audio, as the Strip Silence window does: `preview_s` times the command alone, and
// `ratio_vs_ffmpeg` is its median over ffmpeg's (goal: at most 1.0). `with_load_s` adds reading
// and decoding the file into a session first (`ratio_with_load_vs_ffmpeg`), which ffmpeg streams
// instead. TESSAPHON_BENCH_AUDIO_SECONDS shortens the audio. Both sides run on one thread.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_input.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kRate = 48000;

std::uint32_t seconds_of_audio() {
  if (const char* text = std::getenv("TESSAPHON_BENCH_AUDIO_SECONDS")) return std::max(1, std::atoi(text));
  return 3600;
}

const fs::path& folder() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-strip-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fs::path();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder(), ec);
    });
    return fs::path(pattern);
  }();
  return path;
}

void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Every second: 120 ms of noise at about -12 dBFS, 380 ms of silence, 200 ms of a tone at about
// -20 dBFS, then silence. Written in one-second blocks so the hour never sits in memory as text.
std::string input() {
  const auto path = (folder() / "bursts.wav").string();
  static const bool made = [&] {
    const std::uint64_t frames = std::uint64_t{seconds_of_audio()} * kRate;
    const auto data = static_cast<std::uint32_t>(frames * 4);
    std::string header = "RIFF";
    put_le(header, 36 + data, 4);
    header += "WAVEfmt ";
    put_le(header, 16, 4);
    put_le(header, 1, 2);
    put_le(header, 2, 2);
    put_le(header, kRate, 4);
    put_le(header, kRate * 4, 4);
    put_le(header, 4, 2);
    put_le(header, 16, 2);
    header += "data";
    put_le(header, data, 4);
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::uint32_t noise = 12345;
    std::string block;
    for (std::uint32_t second = 0; second < seconds_of_audio(); ++second) {
      block.clear();
      for (std::uint32_t i = 0; i < kRate; ++i) {
        std::int16_t left = 0, right = 0;
        if (i < kRate * 12 / 100) {
          noise = noise * 1664525u + 1013904223u;
          left = static_cast<std::int16_t>(static_cast<std::int32_t>(noise >> 16) / 4 - 4096);
          right = static_cast<std::int16_t>(-left / 2);
        } else if (i >= kRate / 2 && i < kRate * 7 / 10) {
          left = right = static_cast<std::int16_t>((i / 24) % 2 == 0 ? 3000 : -3000);
        }
        put_le(block, static_cast<std::uint16_t>(left), 2);
        put_le(block, static_cast<std::uint16_t>(right), 2);
      }
      out << block;
    }
    return static_cast<bool>(out);
  }();
  return made ? path : "";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Ours: read and decode the file, put it on a stereo track as one clip, and preview.
double time_ours(const std::string& path, std::size_t& regions, double& preview) {
  using namespace tessaphon;
  const auto start = Clock::now();
  auto source = audio::file_byte_source(base::FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
  if (!source) return -1.0;
  auto decoded = audio::decode_audio_source(*source, "wav");
  if (!decoded) return -1.0;
  const auto frames = static_cast<std::int64_t>(audio::frame_count(decoded->buffer));
  auto session = tssn::new_session();
  session.sample_rate = kRate;
  session.source_audio[1] = tssn::build_source_audio(std::move(*decoded));
  auto track = tssn::new_track(2, "Bursts", tssn::TrackKind::Audio, {tssn::ChannelVariant::Stereo}, {});
  tssn::Clip clip;
  clip.id = 3;
  clip.length = frames;
  clip.content.source = 1;
  track.playlists.assign(1, tssn::Playlist{"Bursts", {clip}});
  session.tracks = {track};
  session.next_id = 4;
  auto engine = engine::engine_new(std::move(session));
  const auto scan_start = Clock::now();
  const auto answer = engine::execute_command(
      engine, "edit.strip_silence_preview",
      {{"tracks", {2}}, {"start", 0}, {"end", frames}, {"threshold_db", -48}, {"min_length_ms", 50}, {"pad_before_ms", 0},
       {"pad_after_ms", 0}});
  const double taken = std::chrono::duration<double>(Clock::now() - start).count();
  preview = std::chrono::duration<double>(Clock::now() - scan_start).count();
  if (!answer) return -1.0;
  regions = (*answer)["tracks"][0]["ranges"].size();
  return taken;
}

double time_ffmpeg(const std::string& path) {
  const std::string command = "ffmpeg -v error -threads 1 -i " + path +
                              " -af silencedetect=noise=-48dB:d=0.05 -f null - > /dev/null 2> /dev/null";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double taken = std::chrono::duration<double>(Clock::now() - start).count();
  return status == 0 ? taken : -1.0;
}

void BM_StripSilencePreviewHour(benchmark::State& state) {
  const auto path = input();
  if (path.empty()) return state.SkipWithError("the input could not be made");
  const bool ffmpeg = std::system("command -v ffmpeg > /dev/null 2>&1") == 0;
  constexpr int kRounds = 3;
  std::vector<double> ours, theirs, previews;
  std::size_t regions = 0;
  double preview = 0.0;
  time_ours(path, regions, preview);
  if (ffmpeg) time_ffmpeg(path);
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(time_ours(path, regions, preview));
    previews.push_back(preview);
    if (ffmpeg) theirs.push_back(time_ffmpeg(path));
  }
  for (auto _ : state) {
  }
  if (*std::min_element(ours.begin(), ours.end()) < 0) return state.SkipWithError("our preview failed");
  state.counters["with_load_s"] = median(ours);
  state.counters["preview_s"] = median(previews);
  state.counters["regions"] = static_cast<double>(regions);
  if (!ffmpeg || *std::min_element(theirs.begin(), theirs.end()) < 0) {
    state.counters["ffmpeg_failed"] = 1;
    return;
  }
  state.counters["ffmpeg_s"] = median(theirs);
  state.counters["ratio_vs_ffmpeg"] = median(previews) / median(theirs);
  state.counters["ratio_with_load_vs_ffmpeg"] = median(ours) / median(theirs);
}
BENCHMARK(BM_StripSilencePreviewHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
