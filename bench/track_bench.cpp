// Track commands on a large session: 1,000 tracks, each showing 2,000 clips (one clip list that
// every playlist shares, as copies of a playlist do), with a chain of folders 10 deep whose
// innermost folder holds 100 tracks. Each command runs through the engine's command entry and is
// undone outside the timing. The `shared` counter is the number of tracks of the changed
// session that are still the very objects of the undo step's session; `untouched` is how many
// the command had no reason to copy.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace {

using tessaphon::engine::Engine;
using tessaphon::engine::Json;
namespace tssn = tessaphon::tssn;

constexpr int kTracks = 1000;
constexpr int kClips = 2000;
constexpr int kDepth = 10;
constexpr int kInnerMembers = 100;

tssn::Session large_session() {
  tssn::Session session = tssn::new_session();
  std::vector<tssn::Clip> clips(kClips);
  for (int i = 0; i < kClips; ++i) {
    clips[i].id = 1000000 + static_cast<std::uint64_t>(i);
    clips[i].start = static_cast<std::int64_t>(i) * 48000;
    clips[i].length = 24000;
  }
  const tssn::ClipList shared_clips(std::move(clips));
  std::optional<std::uint64_t> parent;
  for (int i = 0; i < kTracks; ++i) {
    const bool folder = i < kDepth;
    const auto id = tssn::add_track(session, folder ? tssn::TrackKind::Folder : tssn::TrackKind::Audio,
                                    {tssn::ChannelVariant::Mono}, "T" + std::to_string(i))
                        .value();
    tssn::Track& track = session.tracks.back();
    track.playlists[0].clips = shared_clips;
    if (folder) {
      track.folder = parent;
      const auto bus = tssn::ensure_bus(session, "T" + std::to_string(i) + " Bus", {tssn::ChannelVariant::Stereo});
      session.tracks.back().mixer.input = tssn::OutputTarget::to_bus(bus.value());
      parent = id;
    } else if (i < kDepth + kInnerMembers) {
      track.folder = parent;
      track.mixer.output = tssn::OutputTarget::to_bus(session.busses.back().id);
    }
  }
  return session;
}

Engine& bench_engine() {
  static Engine engine = tessaphon::engine::engine_new(large_session());
  return engine;
}

// How many tracks of the current session are shared with the last undo step's session.
std::size_t shared_with_undo(const Engine& engine) {
  const auto& now = engine.session().tracks;
  const auto& before = engine.undo_stack.back().session->tracks;
  std::size_t shared = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    for (std::size_t j = 0; j < before.size(); ++j) {
      if (now.shares(i, before, j)) {
        ++shared;
        break;
      }
    }
  }
  return shared;
}

void run_and_undo(benchmark::State& state, const char* command, const Json& params, std::size_t untouched) {
  Engine& engine = bench_engine();
  std::size_t shared = 0;
  for (auto _ : state) {
    auto result = tessaphon::engine::execute_command(engine, command, params);
    state.PauseTiming();
    if (!result) {
      state.SkipWithError(tessaphon::engine::to_text(result.error()).c_str());
      break;
    }
    shared = shared_with_undo(engine);
    (void)tessaphon::engine::execute_command(engine, "edit.undo", Json::object());
    engine.undo_stack.clear();
    engine.redo_stack.clear();
    state.ResumeTiming();
  }
  state.counters["shared"] = static_cast<double>(shared);
  state.counters["untouched"] = static_cast<double>(untouched);
}

Json track_names(int from, int count) {
  Json names = Json::array();
  for (int i = from; i < from + count; ++i) names.push_back("T" + std::to_string(i));
  return names;
}

void BM_TrackNew128(benchmark::State& state) {
  run_and_undo(state, "track.new", {{"count", 128}}, kTracks);
}

void BM_MoveToFolder100(benchmark::State& state) {
  run_and_undo(state, "track.move_to_folder", {{"folder", "T5"}, {"tracks", track_names(500, 100)}},
               kTracks - 100);
}

void BM_DeleteFolderOf100(benchmark::State& state) {
  run_and_undo(state, "track.delete", {{"track", "T9"}}, kTracks - 1 - kInnerMembers);
}

void BM_HeightUpAll(benchmark::State& state) {
  run_and_undo(state, "track.height_up", {{"tracks", track_names(0, kTracks)}}, 0);
}

}  // namespace

BENCHMARK(BM_TrackNew128)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveToFolder100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteFolderOf100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HeightUpAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
