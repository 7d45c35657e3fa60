#include "tessaphon/engine/edit/range_queries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "session_builder.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::midi_clip;
using ::testing::Pair;
using testing::track;

tssn::Session session_with(tssn::TrackList tracks) {
  auto session = tssn::new_session();
  session.tracks = std::move(tracks);
  return session;
}

TEST(RangeQueries, ClipLookupUsesActivePlaylistsOnly) {
  auto first = track(1, {audio_clip(10, 100, 50), audio_clip(11, 300, 50)});
  first.playlists.push_back({"alt", {audio_clip(12, 0, 10)}});
  auto session = session_with({first, track(2, {midi_clip(10, 999, 5), midi_clip(20, 40, 5)})});
  const std::uint64_t ids[] = {11, 12, 10, 20, 77};
  EXPECT_THAT(clip_starts(session, ids), ElementsAre(Pair(11, 300), Pair(10, 100), Pair(20, 40)));
  // Clip 10 is first found as an audio clip, so the MIDI clip 10 of track 2 is never reached.
  EXPECT_THAT(midi_clip_owners(session, ids), ElementsAre(Pair(2, 20)));
}

TEST(RangeQueries, SyncPointsSnapToTheGrid) {
  auto session = session_with({track(1, {audio_clip(1, 1001, 100), audio_clip(2, 1001, 100),
                                         audio_clip(3, 1001, 100), audio_clip(4, 3000, 100)})});
  auto& clips = session.tracks[0].playlists[0].clips;
  clips[1].sync_point = 100;  // equal to the length: the start counts
  clips[2].sync_point = -5;
  clips[3].sync_point = 20;
  const std::uint64_t ids[] = {1, 2, 3, 4};
  const auto offsets = sync_snap_offsets(session, ids, {});
  ASSERT_EQ(offsets.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(offsets[i].second, tssn::snap_to_grid(session, 1001, {}) - 1001) << i;
  }
  EXPECT_EQ(offsets[3].second, tssn::snap_to_grid(session, 3020, {}) - 3020);
}

TEST(RangeQueries, AutoNamesMovesTemposIntervalsAndMarkers) {
  auto session = session_with({});
  session.auto_names[5] = tssn::AutoName{"Vox", 1, 2, "", 9};
  std::vector<tssn::Clip> lane = {audio_clip(1, 0, 1), audio_clip(2, 0, 1), audio_clip(3, 0, 1)};
  lane[0].auto_name = 5;
  lane[1].auto_name = 6;
  lane[2].auto_name = 5;
  const std::vector<std::vector<tssn::Clip>> lists = {lane, {}};
  EXPECT_EQ(auto_names_in_use(session, lists).size(), 2u);

  const std::vector<MoveEntry> moves = {
      {audio_clip(1, 0, 1), 7}, {audio_clip(2, 0, 1), 8}, {audio_clip(3, 0, 1), 7}};
  const auto bound = entries_of_track(moves, 7);
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[1]->clip.id, 3u);

  const std::vector<time::TempoEvent> tempos = {{0, 120.0}, {960, 90.0}, {1920, 100.0}};
  EXPECT_THAT(tempo_ticks_inside(tempos, 0, 1920), ElementsAre(960));
  EXPECT_THAT(tempo_events_inside(tempos, -1, 1921),
              ElementsAre(Pair(0, 120.0), Pair(960, 90.0), Pair(1920, 100.0)));

  const std::int64_t onsets[] = {100, 100, 250, 200, 400};
  EXPECT_THAT(positive_intervals(onsets), ElementsAre(150.0, 200.0));
  EXPECT_THAT(positive_intervals(std::span<const std::int64_t>(onsets, 1)), IsEmpty());

  const auto marker = [](std::uint32_t number, std::int64_t start, std::uint8_t ruler) {
    tssn::MemoryLocation m;
    m.number = number;
    m.start = m.end = start;
    m.ruler = ruler;
    return m;
  };
  const std::vector<tssn::MemoryLocation> markers = {marker(11, 1000, 2), marker(12, 1500, 4),
                                                     marker(13, 2000, 2), marker(14, 1200, 1)};
  EXPECT_THAT(marker_numbers_in_lanes(markers, 2, 4, 1000, 2000), ElementsAre(11, 12));
  EXPECT_THAT(marker_numbers_in_lanes(markers, 2, 4, 1000, 500), ElementsAre(11));
}

TEST(RangeQueries, GainPointsOutsideARegion) {
  const auto clip = audio_clip(1, 1000, 500);
  const std::vector<tssn::GainPoint> points = {{10, 1},  {98, 2},  {99, 3},
                                               {150, 4}, {200, 5}, {201, 6}};
  EXPECT_EQ(gain_points_outside(clip, points, 100, 200),
            (std::vector<tssn::GainPoint>{{10, 1}, {98, 2}, {201, 6}}));
  // A region that reaches the clip's end drops every later point.
  EXPECT_EQ(gain_points_outside(clip, points, 100, 500),
            (std::vector<tssn::GainPoint>{{10, 1}, {98, 2}}));
}

TEST(RangeQueries, AutomationSegment) {
  tssn::AutomationLane volume;
  volume.param.kind = tssn::AutoParam::Kind::Volume;
  volume.enabled = true;
  volume.points = {{500, -10.0f}, {1500, -20.0f}, {3000, -40.0f}};
  tssn::AutomationLane pan;
  pan.param = {tssn::AutoParam::Kind::Pan, 0, ""};
  pan.points = {{0, 0.5f}};
  tssn::AutomationLane empty_plugin;
  empty_plugin.param = {tssn::AutoParam::Kind::Plugin, 0, "mix"};
  const std::vector<tssn::AutomationLane> lanes = {volume, pan, empty_plugin};

  const auto all = automation_segment(lanes, LaneChoice::All, 1000, 2000);
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(all[0].points.size(), 3u);
  EXPECT_EQ(all[0].points[0].at, 0);
  EXPECT_FLOAT_EQ(all[0].points[0].value, tssn::lane_value_at(volume, 1000, 0));
  EXPECT_EQ(all[0].points[1], (tssn::AutomationPoint{500, -20.0f}));
  EXPECT_EQ(all[0].points[2].at, 999);
  EXPECT_FLOAT_EQ(all[0].points[2].value, tssn::lane_value_at(volume, 1999, 0));
  EXPECT_TRUE(all[0].enabled);
  EXPECT_FALSE(all[1].enabled);
  EXPECT_EQ(automation_segment(lanes, LaneChoice::Pan, 1000, 2000).size(), 1u);
  EXPECT_TRUE(automation_segment(lanes, LaneChoice::Plugin, 1000, 2000).empty());
  EXPECT_EQ(automation_segment(lanes, LaneChoice::Pan, 7, 8).at(0).points.size(), 1u);
}

TEST(RangeQueries, RunningMaximaAndUncoveredPositions) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t values[] = {3, 1, 5, 2};
  EXPECT_THAT(running_max(values, kMin), ElementsAre(3, 3, 5, 5));
  EXPECT_THAT(running_max(values, 4), ElementsAre(4, 4, 5, 5));

  struct Case {
    std::vector<tssn::Range> ranges;
    std::vector<std::int64_t> positions;
  };
  const Case cases[] = {
      {{{0, 100}, {50, 80}}, {0, 100}},
      {{{0, 100}, {100, 150}}, {0, 100, 100, 150}},
      {{{0, 10}, {20, 30}}, {0, 10, 20, 30}},
      {{{0, 100}, {0, 50}, {90, 120}}, {0, 0, 120}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> ends;
    for (const auto& r : c.ranges) ends.push_back(r.end);
    EXPECT_EQ(uncovered_positions(c.ranges, running_max(ends, kMin)), c.positions);
  }
}

TEST(RangeQueries, BoundariesFreeOfRegions) {
  const std::vector<tssn::Range> ranges = {{0, 15}, {20, 30}, {40, 50}};
  const std::vector<std::int64_t> starts = {10, 25};
  const std::vector<std::int64_t> ends = {20, 45};
  EXPECT_THAT(free_boundaries(ranges, starts, ends), ElementsAre(0, 20, 50));
}

}  // namespace
}  // namespace tessaphon::engine
