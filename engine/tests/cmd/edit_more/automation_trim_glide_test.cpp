#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using LanePoints = std::vector<tssn::AutomationPoint>;

tssn::AutomationLane trim_lane(tssn::AutoParam::Kind kind, LanePoints points, bool enabled = true) {
  tssn::AutomationLane lane;
  lane.param.kind = kind;
  lane.points = std::move(points);
  lane.enabled = enabled;
  return lane;
}

// Fader at 0 dB; volume automation at -6 dB with a +10 dB spike at 150; a mute lane; a disabled
// send level lane.
Engine glide_trim_engine() {
  auto session = tssn::new_session();
  auto t = testing::track(1);
  t.mixer.volume_db = 0.0f;
  t.mixer.pan = {0.25f, -0.5f};
  t.automation = {
      trim_lane(tssn::AutoParam::Kind::Volume, {{0, -6.0f}, {140, -6.0f}, {150, 10.0f}, {160, -6.0f}, {1000, -6.0f}}),
      trim_lane(tssn::AutoParam::Kind::Mute, {{0, 1.0f}}),
      trim_lane(tssn::AutoParam::Kind::SendLevel, {{0, -20.0f}}, false)};
  session.tracks = {t};
  return engine_new(session);
}

TEST(AutomationTrimGlide, TrimOffsetsTheRangeToTheCurrentValue) {
  Engine engine = glide_trim_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.automation_trim_to_all", {{"tracks", {1}}, {"start", 100}, {"end", 200}}),
            (Json{{"lanes", 1}}));
  const auto& lanes = engine.session().tracks[0].automation;
  // Raised by 6 dB inside the range (the spike held at the top of the range), guarded outside.
  EXPECT_EQ(lanes[0].points, (LanePoints{{0, -6.0f},
                                         {99, -6.0f},
                                         {100, 0.0f},
                                         {140, 0.0f},
                                         {150, 12.0f},
                                         {160, 0.0f},
                                         {199, 0.0f},
                                         {200, -6.0f},
                                         {1000, -6.0f}}));
  EXPECT_EQ(lanes[1], glide_trim_engine().session().tracks[0].automation[1]);
  EXPECT_EQ(lanes[2], glide_trim_engine().session().tracks[0].automation[2]);
}

TEST(AutomationTrimGlide, GlideRampsToTheCurrentValueAtTheEnd) {
  Engine engine = glide_trim_engine();
  testing::track_ok(engine, "edit.automation_glide_to_all", {{"tracks", {1}}, {"start", 0}, {"end", 500}});
  const auto& volume = engine.session().tracks[0].automation[0].points;
  EXPECT_EQ(volume.front(), (tssn::AutomationPoint{0, -6.0f}));  // no point before a range at 0
  EXPECT_EQ(volume[1], (tssn::AutomationPoint{500, 0.0f}));
  EXPECT_EQ(volume[2].at, 501);
  EXPECT_EQ(volume.size(), 4u);
}

TEST(AutomationTrimGlide, GlidePanCreatesALaneForEachPannedChannel) {
  Engine engine = glide_trim_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.automation_glide_pan", {{"tracks", {1}}, {"start", 10}, {"end", 20}}),
            (Json{{"lanes", 2}}));
  const auto& lanes = engine.session().tracks[0].automation;
  ASSERT_EQ(lanes.size(), 5u);
  EXPECT_EQ(lanes[3].points, (LanePoints{{9, 0.25f}, {10, 0.25f}, {20, 0.25f}, {21, 0.25f}}));
  EXPECT_EQ(lanes[4].param.index, 1u);
  EXPECT_EQ(lanes[4].points.front().value, -0.5f);
}

}  // namespace
}  // namespace tessaphon::engine
