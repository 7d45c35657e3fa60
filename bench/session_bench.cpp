// Automation look-ups as the mix makes them, and snapping against many clips as a drag makes it
// on every pointer move (goal: well under 1 ms per snap with 10,000 clips).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace {

using namespace tessaphon::tssn;

// A volume lane of `points` points, 480 samples apart, with values that keep changing.
AutomationLane busy_lane(std::int64_t points) {
  AutomationLane lane{AutoParam{AutoParam::Kind::Volume, 0, {}}, {}, true};
  for (std::int64_t i = 0; i < points; ++i) {
    lane.points.push_back({i * 480, static_cast<float>(-60 + (i * 37) % 72)});
  }
  return lane;
}

// 1,000,000 look-ups per iteration, spread over the whole lane.
void BM_LaneValueAt(benchmark::State& state) {
  const AutomationLane lane = busy_lane(state.range(0));
  const std::int64_t end = state.range(0) * 480;
  for (auto _ : state) {
    std::int64_t position = 0;
    float sum = 0.0f;
    for (int i = 0; i < 1000000; ++i) {
      sum += lane_value_at(lane, position, 0.0f);
      position += 4799;
      if (position >= end) position -= end;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LaneValueAt)->Arg(10000)->Unit(benchmark::kMillisecond);

// `clips` clips spread over 20 tracks with clips and markers as the grid; one of them is being
// dragged.
Session crowded_session(std::int64_t clips) {
  Session s = new_session();
  s.edit.grid_clips_markers = true;
  for (int t = 0; t < 20; ++t) (void)add_track(s, TrackKind::Audio, {});
  for (std::int64_t i = 0; i < clips; ++i) {
    Clip c;
    c.id = allocate_id(s).value();
    c.start = i * 48000 + (i * 7919) % 24000;
    c.length = 24000;
    s.tracks[static_cast<std::size_t>(i % 20)].playlists[0].clips.push_back(c);
  }
  for (int m = 0; m < 100; ++m)
    (void)add_memory_location(s, "m", LocationKind::Marker, m * 480000, m * 480000).value();
  return s;
}

void BM_SnapToClipEdges(benchmark::State& state) {
  const Session s = crowded_session(state.range(0));
  const std::uint64_t dragged[] = {s.tracks[3].playlists[0].clips[0].id};
  std::int64_t position = 0;
  const std::int64_t end = state.range(0) * 48000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(snap_to_grid(s, position, dragged));
    position = (position + 48000 * 37 + 11) % end;
  }
}
BENCHMARK(BM_SnapToClipEdges)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SnapAtOrBeforeClipEdges(benchmark::State& state) {
  const Session s = crowded_session(state.range(0));
  const std::uint64_t dragged[] = {s.tracks[3].playlists[0].clips[0].id};
  std::int64_t position = 0;
  const std::int64_t end = state.range(0) * 48000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(snap_to_grid_ex(s, position, dragged));
    position = (position + 48000 * 37 + 11) % end;
  }
}
BENCHMARK(BM_SnapAtOrBeforeClipEdges)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The ruler's lines in clips-and-markers mode over the whole session, spread to 2,000.
void BM_ClipEdgeLines(benchmark::State& state) {
  const Session s = crowded_session(state.range(0));
  const std::int64_t end = state.range(0) * 48000;
  for (auto _ : state) benchmark::DoNotOptimize(session_grid_lines(s, 0, end, 2000));
}
BENCHMARK(BM_ClipEdgeLines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
