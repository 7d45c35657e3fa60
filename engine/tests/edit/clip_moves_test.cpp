#include "tessaphon/engine/edit/clip_moves.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::midi_clip;
using testing::track;

tssn::Clip locked_at(std::uint64_t id, std::int64_t start, std::int64_t length) {
  auto clip = audio_clip(id, start, length);
  clip.time_locked = true;
  return clip;
}

tssn::Session two_tracks(std::vector<tssn::Clip> first, std::vector<tssn::Clip> second = {}) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, std::move(first)), track(2, std::move(second))};
  return session;
}

TEST(MoveClipsBy, LeftwardMovesStopAtZeroAndLockedClipsStay) {
  struct Case {
    const char* what;
    std::vector<tssn::Clip> clips;
    std::vector<std::uint64_t> ids;
    std::int64_t delta;
    std::size_t moved;
    ClipLayout after;
  };
  const Case cases[] = {
      {"the earlier clip stops at 0", {audio_clip(1, 1000, 100), audio_clip(2, 5000, 100)}, {1, 2}, -3000, 2,
       {{1, 0, 100}, {2, 4000, 100}}},
      {"a selected locked clip stays", {audio_clip(1, 1000, 100), locked_at(2, 5000, 100)}, {1, 2}, 500, 1,
       {{1, 1500, 100}, {2, 5000, 100}}},
      // A clip already before 0 counts as at 0, so a small move left is no jump to the right.
      {"a clip before 0 holds a leftward move", {audio_clip(1, -400, 100), audio_clip(2, 1000, 100)}, {1, 2}, -200, 0,
       {{1, -400, 100}, {2, 1000, 100}}},
      {"a clip before 0 moves right as asked", {audio_clip(1, -400, 100)}, {1}, 300, 1, {{1, -100, 100}}},
      {"the moved clip overwrites what lies there", {audio_clip(1, 0, 100), audio_clip(2, 1000, 1000)}, {1}, 1200, 1,
       {{2, 1000, 200}, {1, 1200, 100}, {101, 1300, 700}}},
  };
  for (const auto& c : cases) {
    auto session = two_tracks(c.clips);
    EXPECT_EQ(move_clips_by(session, c.ids, c.delta, {}), c.moved) << c.what;
    EXPECT_EQ(clip_layout(session), c.after) << c.what;
  }
}

TEST(MoveClipsBy, AcrossTracksKeepsIds) {
  auto session = two_tracks({audio_clip(1, 0, 100)}, {audio_clip(2, 0, 1000)});
  EXPECT_EQ(move_clips_by(session, std::vector<std::uint64_t>{1}, 0, {{1, 2}}), 1u);
  EXPECT_TRUE(clip_layout(session, 0).empty());
  EXPECT_EQ(clip_layout(session, 1), (ClipLayout{{1, 0, 100}, {100, 100, 900}}));
}

TEST(MoveClipsShuffle, LiftingClosesTheGapUpToALockedClip) {
  auto session = two_tracks({audio_clip(1, 0, 1000), audio_clip(2, 1000, 1000), audio_clip(3, 2000, 1000),
                             locked_at(4, 5000, 100), audio_clip(5, 6000, 100)});
  const auto moved = move_clips_shuffle(session, std::vector<std::uint64_t>{2}, 0, {{1, 2}});
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, 1u);
  EXPECT_EQ(clip_layout(session, 0), (ClipLayout{{1, 0, 1000}, {3, 1000, 1000}, {4, 5000, 100}, {5, 6000, 100}}));
  EXPECT_EQ(clip_layout(session, 1), (ClipLayout{{2, 0, 1000}}));  // an empty track: lands at 0
}

TEST(MoveClipsShuffle, CarriesTheAutomationUnderTheClip) {
  for (const bool follows : {true, false}) {
    auto session = two_tracks({audio_clip(1, 0, 1000), audio_clip(2, 1000, 1000), audio_clip(3, 2000, 1000)},
                              {audio_clip(7, 0, 4000)});
    session.edit.automation_follows_edit = follows;
    session.tracks[0].automation = {tssn::AutomationLane{{}, {{500, -1.0f}, {1500, -2.0f}, {2500, -3.0f}}, true}};
    ASSERT_TRUE(move_clips_shuffle(session, std::vector<std::uint64_t>{2}, 0, {{1, 2}}));
    const auto& source = session.tracks[0].automation[0].points;
    if (follows) {
      ASSERT_EQ(source.size(), 2u);
      EXPECT_EQ(source[1].at, 1500);  // 2500 closed up behind the lifted clip
      const auto& target = session.tracks[1].automation.at(0).points;
      ASSERT_EQ(target.size(), 1u);
      EXPECT_EQ(target[0].at, 500);  // clip 2 landed at 0 on the other track
      EXPECT_EQ(target[0].value, -2.0f);
    } else {
      EXPECT_EQ(source.size(), 3u);
      EXPECT_TRUE(session.tracks[1].automation.empty());
    }
  }
}

TEST(MoveClipsShuffle, RefusesToLandInsideACrossfade) {
  // Two destination clips start together at 1,000: that edge is a boundary inside both.
  auto session = two_tracks({audio_clip(1, 0, 500)}, {audio_clip(7, 1000, 1000), audio_clip(8, 1000, 2000)});
  const auto moved = move_clips_shuffle(session, std::vector<std::uint64_t>{1}, 900, {{1, 2}});
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "can't make room inside a crossfade");
}

TEST(MapTracksByOffset, KeepsDistancesAndKinds) {
  auto session = tssn::new_session();
  session.tracks = {track(1, {audio_clip(1, 0, 10)}), track(2, {}, tssn::TrackKind::Midi),
                    track(3, {midi_clip(3, 0, 10)}, tssn::TrackKind::Midi), track(4, {}, tssn::TrackKind::Instrument),
                    track(5, {})};
  EXPECT_FALSE(map_tracks_by_offset(session, std::vector<std::uint64_t>{1}, 1, 2));  // audio onto MIDI
  const auto midi = map_tracks_by_offset(session, std::vector<std::uint64_t>{3}, 3, 4);
  ASSERT_TRUE(midi);
  EXPECT_EQ(*midi, (TrackMapping{{3, 4}}));
  EXPECT_FALSE(map_tracks_by_offset(session, std::vector<std::uint64_t>{3}, 1, 5));  // past the last track
  // A hidden track is skipped while every track concerned is shown.
  auto spread = tssn::new_session();
  spread.tracks = {track(1, {audio_clip(1, 0, 10)}), track(2, {audio_clip(2, 0, 10)}), track(3), track(4), track(5)};
  const std::vector<std::uint64_t> both{1, 2};
  EXPECT_EQ(map_tracks_by_offset(spread, both, 1, 2), (TrackMapping{{1, 2}, {2, 3}}));
  spread.tracks[2].hidden = true;
  EXPECT_EQ(map_tracks_by_offset(spread, both, 1, 2), (TrackMapping{{1, 2}, {2, 4}}));
  // A hidden source among shown tracks: all tracks count.
  spread.tracks[0].hidden = true;
  EXPECT_EQ(map_tracks_by_offset(spread, both, 1, 2), (TrackMapping{{1, 2}, {2, 3}}));
}

TEST(ClipBoundaries, IgnoreMovingClipsAndPreferTheEarlierOnATie) {
  const auto session = two_tracks({audio_clip(1, 0, 1000), audio_clip(2, 1000, 1000), audio_clip(3, 3000, 1000)});
  EXPECT_EQ(clip_boundaries(session, 1, {}), (std::vector<std::int64_t>{0, 1000, 2000, 3000, 4000}));
  // Leaving clip 2 out closes its gap in the plan.
  EXPECT_EQ(clip_boundaries(session, 1, std::vector<std::uint64_t>{2}), (std::vector<std::int64_t>{0, 1000, 2000, 3000}));
  EXPECT_EQ(nearest_clip_boundary(session, 1, 2500, {}), 2000);
  EXPECT_EQ(nearest_clip_boundary(session, 2, 2500, {}), 0);
}

TEST(PlanGapClosing, GapsStopAtLockedSpans) {
  const std::vector<ClipSpan> spans = {{1, 0, 1000, false}, {2, 1000, 2000, false}, {3, 2000, 3000, false},
                                       {4, 5000, 5100, true}, {5, 6000, 6100, false}};
  const auto plan = plan_gap_closing(spans, {2});
  ASSERT_EQ(plan.gaps.size(), 1u);
  EXPECT_EQ(plan.gaps[0], (PlannedGap{2, 1000, 1000, 1000, -1000, 5000}));
  EXPECT_EQ(plan.spans, (std::vector<ClipSpan>{{1, 0, 1000, false}, {3, 1000, 2000, false}, {4, 5000, 5100, true},
                                               {5, 6000, 6100, false}}));
}

TEST(FirstMovableClip, SkipsLockedAndUnknownIds) {
  const auto session = two_tracks({audio_clip(1, 500, 10), locked_at(2, 0, 10)}, {audio_clip(3, 500, 10)});
  const auto* first = first_movable_clip(session, std::vector<std::uint64_t>{9, 2, 3, 1});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 3u);
  EXPECT_EQ(first_movable_clip(session, std::vector<std::uint64_t>{2, 9}), nullptr);
}

}  // namespace
}  // namespace tessaphon::engine
