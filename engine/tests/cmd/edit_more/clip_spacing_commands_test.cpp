#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using testing::ClipLayout;

// Track 1: clips 1 at 100 (50 long) and 2 at 300 (20 long) and 3 at 2000; track 2: clip 4 alone.
Engine spacing_engine() {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1, {testing::audio_clip(1, 100, 50), testing::audio_clip(2, 300, 20),
                                       testing::audio_clip(3, 2000, 100)}),
                    testing::track(2, {testing::audio_clip(4, 500, 100)})};
  return engine_new(session);
}

TEST(ClipSpacing, SpaceClipsLaysEachTracksClipsOutFromTheFirst) {
  struct Case {
    Json params;
    Json answer;
    ClipLayout layout;
  };
  const Case cases[] = {
      {{{"clips", {2, 1, 4}}}, {{"clips", 2}, {"gap", 0}}, {{1, 100, 50}, {2, 150, 20}, {3, 2000, 100}}},
      {{{"clips", {1, 2}}, {"gap", 1000}, {"mode", "start_to_start"}},
       {{"clips", 2}, {"gap", 1000}},
       {{1, 100, 50}, {2, 1100, 20}, {3, 2000, 100}}},
      // A gap shorter than the clips: they overlap one another, and all of them stay.
      {{{"clips", {1, 2, 3}}, {"gap", 10}, {"mode", "start_to_start"}},
       {{"clips", 3}, {"gap", 10}},
       {{1, 100, 50}, {2, 110, 20}, {3, 120, 100}}},
      {{{"clips", {1, 3}}, {"gap", -500}}, {{"clips", 2}, {"gap", -500}}, {{1, 100, 50}, {3, 0, 100}, {2, 300, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = spacing_engine();
    EXPECT_EQ(testing::track_ok(engine, "edit.space_clips", c.params), c.answer);
    auto layout = testing::clip_layout(engine.session());
    std::ranges::sort(layout);
    auto expected = c.layout;
    std::ranges::sort(expected);
    EXPECT_EQ(layout, expected);
    EXPECT_EQ(testing::clip_layout(engine.session(), 1), (ClipLayout{{4, 500, 100}}));
    testing::track_ok(engine, "edit.undo");
    EXPECT_EQ(engine.session(), spacing_engine().session());
  }
}

TEST(ClipSpacing, SnapMovesClipsUntilTheyTouchTheirNeighbours) {
  Engine engine = spacing_engine();
  // The later clip moves first, so the earlier one meets it where it now lies.
  EXPECT_EQ(testing::track_ok(engine, "edit.snap_next", {{"clips", {1, 2}}}), (Json{{"moved", 2}}));
  EXPECT_EQ(testing::clip_layout(engine.session()), (ClipLayout{{1, 1930, 50}, {2, 1980, 20}, {3, 2000, 100}}));
  Engine back = spacing_engine();
  EXPECT_EQ(testing::track_ok(back, "edit.snap_previous", {{"clips", {3, 2}}}), (Json{{"moved", 2}}));
  EXPECT_EQ(testing::clip_layout(back.session()), (ClipLayout{{1, 100, 50}, {2, 150, 20}, {3, 170, 100}}));
  // Already touching: nothing moves, yet the command is an undoable edit.
  const auto steps = back.undo_stack.size();
  EXPECT_EQ(testing::track_ok(back, "edit.snap_previous", {{"clips", {2}}}), (Json{{"moved", 0}}));
  EXPECT_EQ(back.undo_stack.size(), steps + 1);
}

}  // namespace
}  // namespace tessaphon::engine
