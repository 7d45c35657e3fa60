// Edit commands through the command entry on 500 tracks of 2,000 clips each. Goals: separating
// one track under 1 ms median (only that track is copied), a one-second Shuffle cut on every
// track with automation following under 250 ms, and repeat to fill placing 10,000 copies under
// 250 ms. Runs on one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace {

using namespace tessaphon;
using engine::Json;

constexpr std::int64_t kClipSpacing = 48000;  // one clip per second, each half a second long

tssn::Session edit_session(std::int64_t tracks, std::int64_t clips_per_track) {
  tssn::Session session = tssn::new_session();
  for (std::int64_t t = 0; t < tracks; ++t) (void)tssn::add_track(session, tssn::TrackKind::Audio, {});
  for (auto& track : session.tracks) {
    auto& clips = track.playlists[0].clips;
    clips.reserve(static_cast<std::size_t>(clips_per_track));
    for (std::int64_t i = 0; i < clips_per_track; ++i) {
      tssn::Clip clip;
      clip.id = tssn::allocate_id(session).value();
      clip.name = "Clip";
      clip.start = i * kClipSpacing;
      clip.length = kClipSpacing / 2;
      clips.push_back(clip);
    }
    tssn::AutomationLane lane;
    lane.enabled = true;
    for (std::int64_t i = 0; i < clips_per_track; ++i) lane.points.push_back({i * kClipSpacing, -6.0f});
    track.automation.push_back(std::move(lane));
  }
  session.edit.automation_follows_edit = true;
  session.edit.selected_tracks = {session.tracks.front().id};
  return session;
}

Json all_tracks(const engine::Engine& e) {
  Json ids = Json::array();
  for (const auto& track : e.session().tracks) ids.push_back(track.id);
  return ids;
}

void BM_SeparateOneTrack(benchmark::State& state) {
  auto e = engine::engine_new(edit_session(state.range(0), state.range(1)));
  const auto track = e.session().tracks[state.range(0) / 2].id;
  std::int64_t clip = 0;
  for (auto _ : state) {
    const Json params = {{"tracks", {track}}, {"at", clip * kClipSpacing + 1000}};
    benchmark::DoNotOptimize(engine::execute_command(e, "edit.separate", params));
    clip = (clip + 1) % state.range(1);
  }
}
BENCHMARK(BM_SeparateOneTrack)->Args({500, 2000})->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_ShuffleCutEveryTrack(benchmark::State& state) {
  auto session = edit_session(state.range(0), state.range(1));
  session.edit.edit_mode = tssn::EditMode::Shuffle;
  auto e = engine::engine_new(std::move(session));
  const Json params = {{"tracks", all_tracks(e)}, {"start", 10 * kClipSpacing + 1000},
                       {"end", 11 * kClipSpacing + 1000}};
  for (auto _ : state) benchmark::DoNotOptimize(engine::execute_command(e, "edit.cut", params));
}
BENCHMARK(BM_ShuffleCutEveryTrack)->Args({500, 2000})->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RepeatToFillTenThousand(benchmark::State& state) {
  auto session = edit_session(state.range(0), state.range(1));
  const auto track = session.tracks.front().id;
  tssn::Clip piece;
  piece.id = tssn::allocate_id(session).value();
  piece.start = -200;  // copied from before the timeline, so the range below is clear
  piece.length = 100;
  session.tracks[0].playlists[0].clips.insert(session.tracks[0].playlists[0].clips.begin(), piece);
  auto e = engine::engine_new(std::move(session));
  (void)engine::execute_command(e, "edit.copy", {{"tracks", {track}}, {"start", -200}, {"end", -100}});
  const std::int64_t from = state.range(1) * kClipSpacing;
  const Json params = {{"tracks", {track}}, {"start", from}, {"end", from + 10'000 * 100}};
  for (auto _ : state) {
    const auto answer = engine::execute_command(e, "edit.paste_repeat_to_fill", params);
    if (!answer || answer->at("repeats") != 10'000) state.SkipWithError("repeat to fill placed a wrong count");
    state.PauseTiming();
    (void)engine::execute_command(e, "edit.undo", Json::object());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RepeatToFillTenThousand)->Args({500, 2000})->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
