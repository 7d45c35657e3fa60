#include "tessaphon/engine/edit/ripple.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::track;

tssn::Clip locked_clip(std::uint64_t id, std::int64_t start, std::int64_t length) {
  auto clip = audio_clip(id, start, length);
  clip.edit_locked = true;
  return clip;
}

tssn::Session one_track(std::vector<tssn::Clip> clips) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, std::move(clips))};
  return session;
}

tssn::AutomationLane volume_lane(std::vector<tssn::AutomationPoint> points) {
  tssn::AutomationLane lane;
  lane.points = std::move(points);
  lane.enabled = true;
  return lane;
}

std::vector<std::int64_t> point_positions(const tssn::Session& session) {
  std::vector<std::int64_t> at;
  for (const auto& p : session.tracks[0].automation.at(0).points) at.push_back(p.at);
  return at;
}

TEST(ClearRange, SplitsRemovesAndClosesTheGapAroundLocks) {
  struct Case {
    const char* what;
    std::vector<tssn::Clip> clips;
    std::int64_t start, end;
    bool ripple;
    ClipLayout after;
    ClipLayout removed;
  };
  const Case cases[] = {
      {"middle of one clip", {audio_clip(1, 0, 3000)}, 1000, 2000, false,
       {{1, 0, 1000}, {101, 2000, 1000}}, {{100, 0, 1000}}},
      {"middle of one clip, closing the gap", {audio_clip(1, 0, 3000)}, 1000, 2000, true,
       {{1, 0, 1000}, {101, 1000, 1000}}, {{100, 0, 1000}}},
      {"a locked clip is neither split nor removed", {locked_clip(1, 0, 3000)}, 1000, 2000, true,
       {{1, 0, 3000}}, {}},
      {"a locked clip overlapping the range keeps the gap open",
       {audio_clip(1, 0, 1200), locked_clip(2, 1500, 1000), audio_clip(3, 3000, 500)}, 1000, 2000, true,
       {{1, 0, 1000}, {2, 1500, 1000}, {3, 3000, 500}}, {{100, 0, 200}}},
      {"ripple stops at a locked clip behind the range",
       {audio_clip(1, 0, 1000), audio_clip(2, 2000, 500), locked_clip(3, 4000, 500), audio_clip(4, 5000, 500)},
       500, 1000, true, {{1, 0, 500}, {2, 1500, 500}, {3, 4000, 500}, {4, 5000, 500}}, {{100, 0, 500}}},
      {"empty range", {audio_clip(1, 0, 3000)}, 2000, 2000, true, {{1, 0, 3000}}, {}},
      {"reversed range", {audio_clip(1, 0, 3000)}, 2000, 1000, true, {{1, 0, 3000}}, {}},
  };
  for (const auto& c : cases) {
    auto session = one_track(c.clips);
    ClipLayout removed;
    for (const auto& clip : clear_range(session, 1, c.start, c.end, c.ripple, true)) {
      removed.emplace_back(clip.id, clip.start, clip.length);
    }
    EXPECT_EQ(clip_layout(session), c.after) << c.what;
    EXPECT_EQ(removed, c.removed) << c.what;
  }
}

TEST(ClearRange, RightHalfTakesItsAutomaticName) {
  auto clip = audio_clip(1, 0, 3000);
  clip.auto_name = 7;
  auto session = one_track({clip});
  session.auto_names[7] = {"Take", 4, 1, "", 0};
  clear_range(session, 1, 1000, 2000, false, true);
  // Split at 1000 first (right half 100, "Take04"), then at 2000 (right half 101, "Take05").
  EXPECT_EQ(testing::clip_at(session, 0, 1).name, "Take05");
  EXPECT_EQ(session.auto_names[7].number, 6u);
}

TEST(ClearRange, IgnoringLocksCutsLockedClipsToo) {
  auto session = one_track({locked_clip(1, 0, 3000)});
  const auto removed = clear_range(session, 1, 1000, 2000, false, false);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 1000}, {101, 2000, 1000}}));
}

TEST(ClearRange, ClosingTheGapCarriesAutomationOnlyWhenItFollowsEdits) {
  for (const bool follows : {true, false}) {
    auto session = one_track({audio_clip(1, 0, 3000)});
    session.edit.automation_follows_edit = follows;
    session.tracks[0].automation = {volume_lane({{500, -1.0f}, {1500, -2.0f}, {2500, -3.0f}})};
    clear_range(session, 1, 1000, 2000, true, true);
    const std::vector<std::int64_t> expected =
        follows ? std::vector<std::int64_t>{500, 1500} : std::vector<std::int64_t>{500, 1500, 2500};
    EXPECT_EQ(point_positions(session), expected) << follows;
    if (follows) EXPECT_EQ(session.tracks[0].automation[0].points[1].value, -3.0f);
  }
}

TEST(MakeRoom, RefusesInsideCrossfadesAndBeforeLockedClips) {
  struct Case {
    const char* what;
    std::vector<tssn::Clip> clips;
    std::int64_t at, length;
    std::string refusal;  // empty: succeeds
    ClipLayout after;
  };
  const Case cases[] = {
      {"inside a crossfade, even with one clip locked", {audio_clip(1, 0, 2000), locked_clip(2, 1500, 1000)}, 1800,
       10, "can't make room inside a crossfade", {}},
      {"the locked clip leaves 200", {audio_clip(1, 900, 200), locked_clip(2, 1300, 100)}, 1000, 500,
       "not enough room before a locked clip", {}},
      {"the locked clip leaves 500", {audio_clip(1, 900, 200), locked_clip(2, 1600, 100)}, 1000, 500, "",
       {{1, 900, 100}, {100, 1500, 100}, {2, 1600, 100}}},
      {"a locked clip covers the point", {locked_clip(1, 0, 5000)}, 1000, 1, "not enough room before a locked clip", {}},
      {"no length", {audio_clip(1, 0, 5000)}, 1000, 0, "", {{1, 0, 5000}}},
      {"nothing locked", {audio_clip(1, 0, 5000)}, 1000, 700, "", {{1, 0, 1000}, {100, 1700, 4000}}},
  };
  for (const auto& c : cases) {
    auto session = one_track(c.clips);
    const auto before = session;
    const auto result = make_room(session, 1, c.at, c.length);
    if (c.refusal.empty()) {
      ASSERT_TRUE(result.has_value()) << c.what;
      EXPECT_EQ(clip_layout(session), c.after) << c.what;
    } else {
      ASSERT_FALSE(result.has_value()) << c.what;
      EXPECT_EQ(result.error(), c.refusal) << c.what;
      EXPECT_EQ(session, before) << c.what;
    }
  }
}

TEST(RoomBeforeLocked, MeasuresFromTheFurthestReachingClip) {
  EXPECT_EQ(room_before_locked(one_track({audio_clip(1, 0, 100)}), 1, 50), kUnboundedRoom);
  EXPECT_EQ(room_before_locked(one_track({}), 9, 50), kUnboundedRoom);
  EXPECT_EQ(room_before_locked(one_track({audio_clip(1, 900, 200), locked_clip(2, 1300, 10)}), 1, 1000), 200);
  EXPECT_EQ(room_before_locked(one_track({locked_clip(2, 1300, 10)}), 1, 1000), 300);
  EXPECT_EQ(room_before_locked(one_track({locked_clip(2, 0, 5000)}), 1, 1000), -1000);
  EXPECT_EQ(room_before_locked(one_track({audio_clip(1, 500, 2000), locked_clip(2, 1300, 10)}), 1, 1000), -1200);
}

TEST(RippleShift, NeverMovesAClipBeforeZeroOrPastALockedClip) {
  auto session = one_track({audio_clip(1, 3000, 100), audio_clip(2, 5000, 100)});
  auto shift = ripple_shift_clips(session, 1, 2000, -5000);
  EXPECT_EQ(shift.delta, -3000);
  EXPECT_EQ(shift.limit, kUnboundedRoom);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 100}, {2, 2000, 100}}));

  auto empty = one_track({audio_clip(1, 0, 100)});
  EXPECT_EQ(ripple_shift_clips(empty, 1, 2000, -5000).delta, 0);

  auto stopped = one_track({audio_clip(1, 100, 100), audio_clip(2, 1000, 100), locked_clip(3, 2000, 10),
                            audio_clip(4, 3000, 100)});
  shift = ripple_shift_clips(stopped, 1, 500, 400);
  EXPECT_EQ(shift.delta, 400);
  EXPECT_EQ(shift.limit, 2000);
  EXPECT_EQ(clip_layout(stopped), (ClipLayout{{1, 100, 100}, {2, 1400, 100}, {3, 2000, 10}, {4, 3000, 100}}));

  // A clip already before 0 counts as at 0: a leftward ripple cannot become a rightward one.
  auto negative = one_track({audio_clip(1, -500, 100), audio_clip(2, 1000, 100)});
  shift = ripple_shift_clips(negative, 1, -1000, -200);
  EXPECT_EQ(shift.delta, 0);
  EXPECT_EQ(clip_layout(negative), (ClipLayout{{1, -500, 100}, {2, 1000, 100}}));
}

TEST(ShiftAutomation, ClosingDropsTheSwallowedPointsAndMovedPointsWin) {
  auto session = one_track({});
  session.tracks[0].automation = {volume_lane({{100, -1}, {900, -2}, {1000, -3}, {1500, -4}, {3000, -5}})};
  shift_automation(session, 1, 1000, -500, 3000);
  // 900 lay in the swallowed 500 .. 1000; 3000 is at the limit and stays.
  EXPECT_EQ(point_positions(session), (std::vector<std::int64_t>{100, 500, 1000, 3000}));

  auto meeting = one_track({});
  meeting.tracks[0].automation = {volume_lane({{1000, -1}, {1500, -2}})};
  shift_automation(meeting, 1, 1000, 500, 1500);
  ASSERT_EQ(point_positions(meeting), (std::vector<std::int64_t>{1500}));
  EXPECT_EQ(meeting.tracks[0].automation[0].points[0].value, -1.0f);  // the moved point stood first
}

TEST(SeparateAt, TakesIdOneWhenTheCounterReadsZero) {
  auto session = one_track({audio_clip(5, 0, 100)});
  session.next_id = 0;
  EXPECT_EQ(separate_at(session, 1, 50), 1u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{5, 0, 50}, {1, 50, 50}}));
  EXPECT_EQ(session.next_id, 2u);
}

TEST(PlaceClips, ClipsOfOneListNeverClearEachOther) {
  auto session = one_track({audio_clip(1, 0, 1000)});
  std::vector<PlacedClip> list;
  list.push_back({1, audio_clip(50, 200, 400)});
  list.push_back({1, audio_clip(51, 400, 400)});  // overlaps the first one of the list
  list.push_back({9, audio_clip(52, 0, 10)});     // no such track: dropped
  place_clips(session, std::move(list));
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 200}, {50, 200, 400}, {51, 400, 400}, {102, 800, 200}}));
}

}  // namespace
}  // namespace tessaphon::engine
