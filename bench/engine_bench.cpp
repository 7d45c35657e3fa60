// The command entry on a large session: a coalesced fader-like command as a drag sends it on every
// pointer move, the modified-mark check the app makes every frame, and what undo steps of
// single-track edits cost in memory. Goals: under 1 ms median for the command and for the check.
//
// Copies of a session share every track they do not change, and a track's copy shares its clip
// lists, so a one-track edit costs the track list's pointers and one track (and that track's clip
// list when the edit moves a clip); the counters report what the undo steps hold against the
// session's own size, over a full history of 200 steps on 500 tracks of 2,000 clips.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace {

using namespace tessaphon;
using engine::Json;

// Heap bytes in use.
std::int64_t heap_in_use() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

tssn::Session large_session(std::int64_t tracks, std::int64_t clips_per_track) {
  tssn::Session session = tssn::new_session();
  for (std::int64_t t = 0; t < tracks; ++t)
    (void)tssn::add_track(session, tssn::TrackKind::Audio, {});
  for (auto& track : session.tracks) {
    auto& clips = track.playlists[0].clips;
    clips.reserve(static_cast<std::size_t>(clips_per_track));
    for (std::int64_t i = 0; i < clips_per_track; ++i) {
      tssn::Clip clip;
      clip.id = tssn::allocate_id(session).value();
      clip.name = "Clip";
      clip.start = i * 48000;
      clip.length = 24000;
      clips.push_back(clip);
    }
  }
  session.edit.selected_tracks = {session.tracks.front().id};
  return session;
}

// Sets the volume of one track, as a fader drag does.
std::expected<Json, engine::CommandError> set_volume(engine::Engine& e, const Json& params) {
  const auto track = params.at("track").get<std::size_t>();
  e.session_mut().tracks.at(track).mixer.volume_db = params.at("db").get<float>();
  return Json::object();
}

// Moves one clip of one track by a sample, as a nudge does: the track's clip list is copied.
std::expected<Json, engine::CommandError> nudge_clip(engine::Engine& e, const Json& params) {
  auto& clips =
      e.session_mut().tracks.at(params.at("track").get<std::size_t>()).playlists[0].clips;
  clips.at(params.at("clip").get<std::size_t>()).start += 1;
  return Json::object();
}

const engine::CommandSpec kVolume = [] {
  engine::CommandSpec spec;
  spec.id = "bench.volume";
  spec.title = "Volume";
  spec.params = "{track, db}";
  spec.available = engine::require_selection;
  spec.run = set_volume;
  spec.journaled = true;
  spec.undoable = true;
  return spec;
}();

const engine::CommandSpec kNudge = [] {
  engine::CommandSpec spec = kVolume;
  spec.id = "bench.nudge";
  spec.title = "Nudge";
  spec.params = "{track, clip}";
  spec.run = nudge_clip;
  return spec;
}();

void BM_CoalescedVolume(benchmark::State& state) {
  engine::Engine e = engine::engine_new(large_session(state.range(0), state.range(1)));
  double db = 0.0;
  for (auto _ : state) {
    db = db > -60.0 ? db - 0.5 : 0.0;
    auto result =
        engine::execute_coalesced_spec(e, kVolume, Json{{"track", 3}, {"db", db}}, "fader 3");
    benchmark::DoNotOptimize(result);
  }
  state.counters["undo_steps"] = static_cast<double>(e.undo_stack.size());
}
BENCHMARK(BM_CoalescedVolume)
    ->Args({500, 2000})
    ->Args({500, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The frame's check when nothing moved since the last one: the cached answer.
void BM_ModifiedMarkUnchanged(benchmark::State& state) {
  engine::Engine e = engine::engine_new(large_session(state.range(0), state.range(1)));
  e.session_mut().tracks[0].mixer.volume_db = -3.0f;
  e.is_modified();
  for (auto _ : state) benchmark::DoNotOptimize(e.is_modified());
}
BENCHMARK(BM_ModifiedMarkUnchanged)->Args({500, 2000})->Unit(benchmark::kMicrosecond);

// The check after an edit moved the revision: one whole comparison with the saved session, which
// differs only in the last track (the worst case for a comparison that stops at the first
// difference).
void BM_ModifiedMarkAfterEdit(benchmark::State& state) {
  engine::Engine e = engine::engine_new(large_session(state.range(0), state.range(1)));
  e.session_mut().tracks.back().mixer.volume_db = -3.0f;
  for (auto _ : state) {
    e.session_mut_live();  // moves the revision; the session is already its own copy
    benchmark::DoNotOptimize(e.is_modified());
  }
}
BENCHMARK(BM_ModifiedMarkAfterEdit)
    ->Args({500, 2000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Heap held by `steps` undo steps of single-track edits (range 3: 0 sets a track's volume, 1
// nudges a clip of a track), in all and per step, against the session's own size. The steps
// walk the tracks in turn, so every one holds a different track.
void BM_UndoStepMemory(benchmark::State& state) {
  const std::int64_t tracks = state.range(0), clips = state.range(1), steps = state.range(2);
  const bool nudge = state.range(3) == 1;
  for (auto _ : state) {
    const std::int64_t before_session = heap_in_use();
    engine::Engine e = engine::engine_new(large_session(tracks, clips));
    const std::int64_t session_bytes = heap_in_use() - before_session;
    const std::int64_t before_steps = heap_in_use();
    for (std::int64_t i = 0; i < steps; ++i) {
      const auto done =
          nudge ? engine::execute_command_spec(
                      e, kNudge, Json{{"track", i % tracks}, {"clip", (i * 7) % clips}})
                : engine::execute_command_spec(
                      e, kVolume,
                      Json{{"track", i % tracks}, {"db", -1.0 * static_cast<double>(i % 60)}});
      if (!done) return state.SkipWithError("an edit was refused");
    }
    const std::int64_t steps_bytes = heap_in_use() - before_steps;
    state.counters["session_MB"] = static_cast<double>(session_bytes) / 1e6;
    state.counters["total_MB"] = static_cast<double>(steps_bytes) / 1e6;
    state.counters["per_step_MB"] =
        static_cast<double>(steps_bytes) / static_cast<double>(steps) / 1e6;
    state.counters["undo_steps"] = static_cast<double>(e.undo_stack.size());
  }
}
BENCHMARK(BM_UndoStepMemory)
    ->ArgNames({"tracks", "clips", "steps", "nudge"})
    ->Args({500, 2000, 200, 0})
    ->Args({500, 2000, 200, 1})
    ->Args({500, 2000, 3, 0})
    ->Args({500, 20, 200, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
