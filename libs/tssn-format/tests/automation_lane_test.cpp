#include "tessaphon/tssn/automation_lane.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "tessaphon/tssn/automation_text.hpp"
#include "tessaphon/tssn/list_order.hpp"

using namespace tessaphon::tssn;

namespace {

using Kind = AutoParam::Kind;
using Points = std::vector<AutomationPoint>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

AutomationLane lane(Kind kind, Points points) {
  return AutomationLane{AutoParam{kind, 0, {}}, std::move(points), true};
}

}  // namespace

TEST(AutomationLane, ValueAt) {
  struct Case {
    Kind kind;
    Points points;
    std::int64_t at;
    float value;
  };
  const Case cases[] = {
      {Kind::Volume, {}, 5, -7.0f},                          // no points: the caller's default
      {Kind::Volume, {{10, 2.0f}, {20, 4.0f}}, -100, 2.0f},  // before the first point
      {Kind::Volume, {{10, 2.0f}, {20, 4.0f}}, 20, 4.0f},    // exactly at a point
      {Kind::Volume, {{10, 2.0f}, {20, 4.0f}}, 1000, 4.0f},  // after the last point
      {Kind::Volume, {{0, -10.0f}, {100, 0.0f}}, 50, -5.0f},
      {Kind::Mute, {{0, 0.0f}, {100, 1.0f}}, 99, 0.0f},  // stepped: holds the earlier value
      {Kind::Mute, {{0, 0.0f}, {100, 1.0f}}, 100, 1.0f},
      {Kind::SendMute, {{0, 1.0f}, {100, 0.0f}}, 50, 1.0f},
      // Positions at the ends of the range: the differences are taken exactly.
      {Kind::Plugin, {{-kMax, 0.0f}, {kMax, 2.0f}}, 0, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lane_value_at(lane(c.kind, c.points), c.at, -7.0f), c.value) << c.at;
}

TEST(AutomationLane, WritePointClampsAndKeepsOnePointPerPosition) {
  struct Case {
    Kind kind;
    float value;
    float stored;
  };
  const Case cases[] = {
      {Kind::Pan, 40.0f, 1.0f},     {Kind::Volume, kInf, 12.0f},
      {Kind::Volume, kNaN, 0.0f},   {Kind::SendLevel, -200.0f, -144.0f},
      {Kind::Plugin, 1e30f, 1e30f}, {Kind::Mute, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    AutomationLane l = lane(c.kind, {});
    lane_write_point(l, 3, c.value);
    EXPECT_EQ(l.points, (Points{{3, c.stored}})) << c.value;
  }

  AutomationLane l = lane(Kind::Volume, {{0, 0.0f}, {10, 1.0f}});
  lane_write_point(l, 10, -3.0f);
  lane_write_point(l, 5, 2.0f);
  lane_write_point(l, -5, 4.0f);
  lane_write_point(l, 20, 6.0f);
  EXPECT_EQ(l.points, (Points{{-5, 4.0f}, {0, 0.0f}, {5, 2.0f}, {10, -3.0f}, {20, 6.0f}}));
}

TEST(AutomationLane, WriteRangeMakesAPlateauWithAnchors) {
  struct Case {
    const char* what;
    Points points;
    std::int64_t from;
    std::int64_t to;
    Points result;
  };
  const Case cases[] = {
      {"anchors on both sides",
       {{0, -10.0f}, {1000, 10.0f}},
       100,
       200,
       {{0, -10.0f}, {99, -8.02f}, {100, 3.0f}, {200, 3.0f}, {201, -6.0f}, {1000, 10.0f}}},
      {"no anchor before position 0", {}, 0, 100, {{0, 3.0f}, {100, 3.0f}, {101, -1.0f}}},
      {"an existing point just after the range stays",
       {{101, 7.0f}},
       0,
       100,
       {{0, 3.0f}, {100, 3.0f}, {101, 7.0f}}},
      {"points inside the range go",
       {{50, 1.0f}, {60, 2.0f}},
       40,
       70,
       {{39, 1.0f}, {40, 3.0f}, {70, 3.0f}, {71, 2.0f}}},
      {"an empty range changes nothing", {{50, 1.0f}}, 60, 60, {{50, 1.0f}}},
  };
  for (const auto& c : cases) {
    AutomationLane l = lane(Kind::Volume, c.points);
    lane_write_range(l, c.from, c.to, 3.0f, -1.0f);
    ASSERT_EQ(l.points.size(), c.result.size()) << c.what;
    for (std::size_t i = 0; i < c.result.size(); ++i) {
      EXPECT_EQ(l.points[i].at, c.result[i].at) << c.what;
      EXPECT_FLOAT_EQ(l.points[i].value, c.result[i].value) << c.what;
    }
  }
}

TEST(AutomationLane, ClearShiftAndThin) {
  AutomationLane clear = lane(Kind::Volume, {{99, 0.0f}, {100, 0.0f}, {150, 0.0f}, {200, 0.0f}});
  EXPECT_EQ(lane_clear_range(clear, 100, 200), 2u);
  EXPECT_EQ(clear.points, (Points{{99, 0.0f}, {200, 0.0f}}));

  AutomationLane shift = lane(Kind::Volume, {{500, 1.0f}, {1500, 2.0f}});
  shift_lane_points(shift, 0, -1000);
  EXPECT_EQ(shift.points, (Points{{0, 1.0f}, {500, 2.0f}}));
  AutomationLane onto = lane(Kind::Volume, {{100, 1.0f}, {200, 2.0f}});
  shift_lane_points(onto, 150, -100);
  EXPECT_EQ(onto.points, (Points{{100, 1.0f}}));  // the one that came first stays

  struct Case {
    Kind kind;
    Points points;
    float tolerance;
    std::size_t removed;
  };
  const Case cases[] = {
      {Kind::Volume, {{0, 0.0f}, {100, 1.0f}, {200, 2.0f}}, 0.01f, 1},
      {Kind::Volume, {{0, 0.0f}, {100, 5.0f}, {200, 0.0f}}, 0.01f, 0},
      {Kind::Volume, {{0, 0.0f}, {100, 1.0f}}, 0.01f, 0},
      {Kind::SendMute, {{0, 0.0f}, {100, 0.0f}, {200, 0.0f}}, 1.0f, 0},
      {Kind::Volume, {{0, 0.0f}, {100, 1.0f}, {200, 2.0f}}, kNaN, 0},
      // A straight run keeps only its ends; the corner at 300 is kept as the new anchor.
      {Kind::Pan, {{0, 0.0f}, {100, 0.1f}, {200, 0.2f}, {300, 0.3f}, {400, 0.0f}}, 0.001f, 2},
  };
  for (const auto& c : cases) {
    AutomationLane l = lane(c.kind, c.points);
    EXPECT_EQ(lane_thin(l, c.tolerance), c.removed) << c.points.size();
    EXPECT_EQ(l.points.size(), c.points.size() - c.removed);
    EXPECT_EQ(l.points.front(), c.points.front());
    EXPECT_EQ(l.points.back(), c.points.back());
  }
}

TEST(AutomationText, ParametersAndModes) {
  struct Case {
    const char* text;
    std::optional<AutoParam> param;
  };
  const Case cases[] = {
      {" Pan2 ", AutoParam{Kind::Pan, 1, {}}},
      {"VOLUME", AutoParam{Kind::Volume, 0, {}}},
      {"pan1", AutoParam{Kind::Pan, 0, {}}},
      {"send_J_level", AutoParam{Kind::SendLevel, 9, {}}},
      {"send_+3_pan", AutoParam{Kind::SendPan, 3, {}}},
      {"send_10_mute", AutoParam{Kind::SendMute, 10, {}}},
      {"send_1_level", AutoParam{Kind::SendLevel, 1, {}}},
      {"plugin:b:Cutoff", AutoParam{Kind::Plugin, 1, "Cutoff"}},
      {"PLUGIN:0:x:Y", AutoParam{Kind::Plugin, 0, "x:Y"}},
      {"plugin:0:", AutoParam{Kind::Plugin, 0, ""}},
      {"plugin:0", std::nullopt},
      {"send_256_level", std::nullopt},
      {"send_-1_level", std::nullopt},
      {"send__level", std::nullopt},
      {"send_a", std::nullopt},
      {"send_a_level_x", std::nullopt},
      {"pan3", std::nullopt},
      {"pan 2", std::nullopt},
      {"send A level", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_auto_param(c.text), c.param) << c.text;

  struct KeyCase {
    AutoParam param;
    const char* key;
  };
  const KeyCase keys[] = {
      {{Kind::Pan, 0, {}}, "pan"},
      {{Kind::Pan, 255, {}}, "pan 256"},
      {{Kind::SendMute, 30, {}}, "send Z mute"},
      {{Kind::SendLevel, 0, {}}, "send A level"},
      {{Kind::Plugin, 2, "Gain"}, "insert C Gain"},
  };
  for (const auto& c : keys) EXPECT_EQ(auto_param_key(c.param), c.key);

  struct ModeCase {
    const char* text;
    std::optional<AutomationMode> mode;
  };
  const ModeCase modes[] = {
      {"Trim", AutomationMode::Trim},
      {"touch/latch", AutomationMode::TouchLatch},
      {"touch_latch", AutomationMode::TouchLatch},
      {"TouchLatch", AutomationMode::TouchLatch},
      {"TOUCH/LATCH", AutomationMode::TouchLatch},
      {" read", std::nullopt},
      {"touch latch", std::nullopt},
  };
  for (const auto& c : modes) EXPECT_EQ(parse_automation_mode(c.text), c.mode) << c.text;
}
