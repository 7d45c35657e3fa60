// Automation commands on small lanes, compared point by point.
#include "tessaphon/engine/cmd/mix/automation_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;
using testing::track_with_id;
using Points = std::vector<std::pair<std::int64_t, float>>;
using AutoKind = tssn::AutoParam::Kind;

Points lane_points(const Engine& engine, const tssn::AutoParam& param, std::uint64_t track = 1) {
  Points points;
  const auto* lane = tssn::find_automation_lane(track_with_id(engine.session(), track), param);
  if (lane == nullptr) return points;
  for (const auto& p : lane->points) points.emplace_back(p.at, p.value);
  return points;
}

tssn::AutomationLane lane_of(tssn::AutoParam param, const Points& points) {
  tssn::AutomationLane lane;
  lane.param = std::move(param);
  lane.enabled = true;
  for (const auto& [at, value] : points) lane.points.push_back({at, value});
  return lane;
}

// Track 1 "Vox" at `fader` dB with the given lanes and clips on its active playlist.
Engine automation_engine(std::vector<tssn::AutomationLane> lanes = {}, std::vector<tssn::Clip> clips = {},
                         float fader = 0.0f) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "Vox");
  tssn::Track& track = session.tracks[0];
  track.automation = std::move(lanes);
  track.mixer.volume_db = fader;
  track.playlists[track.active_playlist].clips = std::move(clips);
  return engine_new(std::move(session));
}

TEST(AutomationCommands, RefusalsLeaveSessionAndRevisionAlone) {
  struct Case {
    const char* command;
    Json params;
    const char* text;
  };
  const Case cases[] = {
      {"automation.set_point", {{"track", 1}, {"param", "bogus"}, {"at", 0}, {"value", 1}},
       "bad parameters for `automation.set_point`: unknown automation param `bogus`"},
      {"automation.set_point", {{"track", 1}, {"at", 0}, {"value", "1"}},
       "bad parameters for `automation.set_point`: `value` required"},
      {"automation.set_point", {{"track", 1}, {"at", "soon"}, {"value", 1}},
       "bad parameters for `automation.set_point`: cannot parse position `soon`"},
      {"automation.write_range", {{"track", 1}, {"start", 0}, {"end", 10}},
       "bad parameters for `automation.write_range`: `value` required"},
      {"automation.clear", {{"track", 1}, {"param", "send_k_lvl"}},
       "bad parameters for `automation.clear`: unknown automation param `send_k_lvl`"},
      {"automation.copy_to_send", {{"track", 1}, {"send", 10}},
       "bad parameters for `automation.copy_to_send`: `send` must be 0..9 or a..j"},
      {"automation.copy_to_send", {{"track", 1}, {"send", "k"}},
       "bad parameters for `automation.copy_to_send`: `send` must be 0..9 or a..j"},
      {"automation.write_to_all", Json::object(), "`automation.write_to_all` is not available: make an edit selection first"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return automation_engine(); });
}

TEST(AutomationSetPoint, AnswersTheRequestedValueAndClearsBetweenFromAndAt) {
  Engine engine = automation_engine({lane_of({}, {{100, -1}, {101, -2}, {150, -3}, {199, -4}, {300, -5}})});
  EXPECT_EQ(track_ok(engine, "automation.set_point", {{"track", 1}, {"at", 200}, {"from", 100}, {"value", 20}}),
            Json({{"at", 200}, {"value", 20.0}}));
  EXPECT_EQ(lane_points(engine, {}), (Points{{100, -1}, {200, 12}, {300, -5}}));
  track_ok(engine, "automation.set_point", {{"track", 1}, {"param", "pan2"}, {"at", -50}, {"value", -0.5}});
  EXPECT_EQ(lane_points(engine, {AutoKind::Pan, 1, {}}), (Points{{0, -0.5f}}));
  EXPECT_EQ(engine.undo_stack.back().title, "Add Automation Breakpoint");
}

TEST(AutomationWriteRange, HoldsTheValueAndJoinsItWithGuardPoints) {
  struct Case {
    const char* what;
    Points before;
    std::int64_t start;
    std::int64_t end;
    Points after;
  };
  const Case cases[] = {
      {"guards on both sides", {{0, 0}, {1000, -10}}, 100, 200,
       {{0, 0}, {99, -0.99f}, {100, -20}, {200, -20}, {201, -2}, {1000, -10}}},
      {"no guard before sample 0; a point at end + 1 stays", {{0, 0}, {201, -4}}, 0, 200,
       {{0, -20}, {200, -20}, {201, -4}}},
      {"an empty lane takes the present fader level outside", {}, 10, 20, {{9, -3}, {10, -20}, {20, -20}, {21, -3}}},
      {"an empty range writes nothing", {}, 50, 50, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine = automation_engine(c.before.empty() ? std::vector<tssn::AutomationLane>{}
                                                       : std::vector{lane_of({}, c.before)},
                                      {}, -3.0f);
    track_ok(engine, "automation.write_range", {{"track", 1}, {"start", c.start}, {"end", c.end}, {"value", -20}});
    EXPECT_EQ(lane_points(engine, {}), c.after);
    EXPECT_NE(tssn::find_automation_lane(track_with_id(engine.session(), 1), {}), nullptr);
  }
}

TEST(AutomationClear, ARangeRemovesHalfOpenAndNoRangeRemovesAll) {
  const auto lanes = std::vector{lane_of({}, {{0, 0}, {10, 1}, {20, 2}}), lane_of({AutoKind::Mute, 0, {}}, {{10, 1}})};
  Engine engine = automation_engine(lanes);
  EXPECT_EQ(track_ok(engine, "automation.clear", {{"track", 1}, {"param", "vol"}, {"start", 10}, {"end", 20}}),
            Json({{"removed", 1}}));
  EXPECT_EQ(lane_points(engine, {}), (Points{{0, 0}, {20, 2}}));
  EXPECT_EQ(track_ok(engine, "automation.clear", {{"track", 1}, {"param", 7}}), Json({{"removed", 3}}));
  EXPECT_EQ(track_with_id(engine.session(), 1).automation.size(), 2u);  // the lanes stay
}

TEST(AutomationThin, KeepsPointsOutsideTheSlopeCorridor) {
  struct Case {
    const char* what;
    AutoKind kind;
    Points points;
    Json tolerance;
    std::uint64_t removed;
  };
  const Case cases[] = {
      {"exactly on the line, tolerance 0", AutoKind::Volume, {{0, 0}, {100, 1}, {200, 2}}, 0, 1},
      {"off the line by 0.05, tolerance 0", AutoKind::Volume, {{0, 0}, {100, 1.05f}, {200, 2}}, 0, 0},
      {"off the line by 0.05, default tolerance", AutoKind::Volume, {{0, 0}, {100, 1.05f}, {200, 2}}, nullptr, 1},
      {"negative tolerance behaves as 0", AutoKind::Volume, {{0, 0}, {100, 1.05f}, {200, 2}}, -5, 0},
      {"the point after a dropped one leaves the corridor", AutoKind::Volume, {{0, 0}, {100, 0.09f}, {200, 0}, {300, 0.3f}}, 0.1, 1},
      {"tolerance 500 is 100", AutoKind::Volume, {{0, 0}, {100, -90}, {200, 0}}, 500, 1},
      {"two points are never thinned", AutoKind::Volume, {{0, 0}, {100, 0}}, 1, 0},
      {"a mute lane is never thinned", AutoKind::Mute, {{0, 0}, {100, 0}, {200, 0}}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine = automation_engine({lane_of({c.kind, 0, {}}, c.points)});
    Json params{{"track", 1}};
    if (!c.tolerance.is_null()) params["tolerance"] = c.tolerance;
    EXPECT_EQ(track_ok(engine, "automation.thin", params), Json({{"removed", c.removed}}));
    EXPECT_EQ(track_ok(engine, "automation.thin_all", params), Json({{"removed", 0}}));
  }
}

TEST(AutomationWriteTo, WritesThePresentValuesOfTheShownOrEveryParameter) {
  auto session = automation_engine({lane_of({AutoKind::SendLevel, 0, {}}, {})}, {}, -3.0f).session();
  session.tracks[0].view = "send_a_level";
  session.tracks[0].mixer.mute = true;
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "automation.write_to_current", {{"track", 1}, {"start", 10}, {"end", 20}});
  EXPECT_EQ(lane_points(engine, {AutoKind::SendLevel, 0, {}}), (Points{{9, -144}, {10, -144}, {20, -144}, {21, -144}}));

  track_ok(engine, "automation.write_to_all", {{"track", 1}, {"start", 0}, {"end", 5}});
  std::vector<AutoKind> kinds;
  for (const auto& lane : track_with_id(engine.session(), 1).automation) kinds.push_back(lane.param.kind);
  EXPECT_EQ(kinds, (std::vector<AutoKind>{AutoKind::SendLevel, AutoKind::Volume, AutoKind::Pan, AutoKind::Mute}));
  EXPECT_EQ(lane_points(engine, {}), (Points{{0, -3}, {5, -3}, {6, -3}}));
  EXPECT_EQ(lane_points(engine, {AutoKind::Mute, 0, {}}), (Points{{0, 1}, {5, 1}, {6, 1}}));
}

TEST(AutomationCopyToSend, CopiesVolumePointsOrTheFaderLevel) {
  Engine engine = automation_engine({lane_of({}, {{0, -6}, {48000, 20}})});
  track_ok(engine, "automation.copy_to_send", {{"track", 1}, {"send", " B "}});
  EXPECT_EQ(lane_points(engine, {AutoKind::SendLevel, 1, {}}), (Points{{0, -6}, {48000, 12}}));
  Engine plain = automation_engine({}, {}, -4.5f);
  track_ok(plain, "automation.copy_to_send", {{"track", 1}});
  EXPECT_EQ(lane_points(plain, {AutoKind::SendLevel, 0, {}}), (Points{{0, -4.5f}}));
}

tssn::Clip gain_clip(std::uint64_t id, std::int64_t start, std::int64_t length, float gain_db,
                     std::vector<tssn::GainPoint> envelope = {}) {
  auto clip = testing::audio_clip(id, start, length);
  clip.gain_db = gain_db;
  clip.gain_env = std::move(envelope);
  return clip;
}

TEST(AutomationClipGainToVolume, FoldsClipGainIntoTheVolumeLaneAndClipPointsWinOverGuards) {
  Engine engine = automation_engine({}, {gain_clip(11, 100, 100, 3), gain_clip(12, 200, 100, 0, {{0, -2}, {50, 4}})},
                                    -6.0f);
  track_ok(engine, "automation.clip_gain_to_volume", {{"track", 1}, {"start", 150}, {"end", 250}});
  EXPECT_EQ(lane_points(engine, {}),
            (Points{{99, -6}, {100, -3}, {199, -3}, {200, -8}, {250, -2}, {299, -2}, {300, -6}}));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(testing::clip_at(engine.session(), 0, i).gain_db, 0.0f);
    EXPECT_TRUE(testing::clip_at(engine.session(), 0, i).gain_env.empty());
  }
  // An empty range changes no clip but still makes the volume lane.
  Engine empty = automation_engine({}, {gain_clip(11, 100, 100, 3)});
  track_ok(empty, "automation.clip_gain_to_volume", {{"track", 1}, {"start", 150}, {"end", 150}});
  EXPECT_EQ(testing::clip_at(empty.session(), 0, 0).gain_db, 3.0f);
  ASSERT_NE(tssn::find_automation_lane(track_with_id(empty.session(), 1), {}), nullptr);
  EXPECT_EQ(lane_points(empty, {}), Points{});
}

TEST(AutomationVolumeToClipGain, MovesTheDeviationIntoEnvelopesAndHoldsTheFader) {
  Engine engine = automation_engine({lane_of({}, {{0, 0}, {400, -8}})},
                                    {gain_clip(11, 100, 100, 0), gain_clip(12, 200, 200, 0, {{0, 1}, {100, 1}})});
  track_ok(engine, "automation.volume_to_clip_gain", {{"track", 1}, {"start", 150}, {"end", 250}});
  const auto envelope = [&](std::size_t i) {
    Points points;
    for (const auto& g : testing::clip_at(engine.session(), 0, i).gain_env) points.emplace_back(g.position, g.value);
    return points;
  };
  EXPECT_EQ(envelope(0), (Points{{49, 0}, {50, -3}, {99, 0.0f + -3.98f}}));
  EXPECT_EQ(envelope(1), (Points{{0, 1.0f + -4.0f}, {49, 1.0f + -4.98f}, {50, 1}, {100, 1}}));
  EXPECT_EQ(lane_points(engine, {}), (Points{{0, 0}, {149, -2.98f}, {150, 0}, {249, 0}, {250, -5}, {400, -8}}));
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).gain_db, 0.0f);

  // With every clip and point inside the range the lane is emptied and nothing else is written.
  Engine inside = automation_engine({lane_of({}, {{120, -6}})}, {gain_clip(11, 100, 100, 0)});
  track_ok(inside, "automation.volume_to_clip_gain", {{"track", 1}, {"start", 0}, {"end", 1000}});
  EXPECT_EQ(lane_points(inside, {}), Points{});
  // Without volume automation nothing changes.
  Engine none = automation_engine({}, {gain_clip(11, 100, 100, 2)});
  const tssn::Session before = none.session();
  track_ok(none, "automation.volume_to_clip_gain", {{"track", 1}, {"start", 0}, {"end", 1000}});
  EXPECT_EQ(none.session().tracks[0], before.tracks[0]);
}

}  // namespace
}  // namespace tessaphon::engine
