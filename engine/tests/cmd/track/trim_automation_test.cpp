// Trim automation written, cleared and folded into volume, and VCA masters folded into members.
#include "tessaphon/engine/cmd/track/trim_automation.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_with_id;
using TrimPoints = std::vector<tssn::AutomationPoint>;

constexpr std::uint64_t kA = 1;
constexpr std::uint64_t kB = 2;
constexpr std::uint64_t kVca = 3;
constexpr std::uint64_t kOtherVca = 4;

// Audio tracks "A" and "B" following "VCA 1", and "VCA 2" without members.
Engine trim_engine() {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A");
  add_test_track(session, tssn::TrackKind::Audio, "B");
  add_test_track(session, tssn::TrackKind::Vca, "VCA 1");
  add_test_track(session, tssn::TrackKind::Vca, "VCA 2");
  session.tracks[0].mixer.vca = kVca;
  session.tracks[1].mixer.vca = kVca;
  return engine_new(std::move(session));
}

void set_lane(Engine& engine, std::uint64_t track, const tssn::AutoParam& param, TrimPoints points) {
  tssn::find_track(engine.session_mut_quiet().tracks, track)->automation.push_back({param, std::move(points), true});
}

TrimPoints trim_test_points(const Engine& engine, std::uint64_t track, const tssn::AutoParam& param) {
  const auto* lane = tssn::find_automation_lane(track_with_id(engine.session(), track), param);
  return lane != nullptr ? lane->points : TrimPoints{{-1, -1.0f}};  // a marker for "no lane"
}

const TrimPoints kNoLane{{-1, -1.0f}};
const tssn::AutoParam kVolumeParam{};

TEST(TrackTrimAutomationWrite, HoldsTheTrimOverTheRangeBetweenGuardPoints) {
  struct Case {
    const char* name;
    TrimPoints before;
    Json params;
    TrimPoints after;
    float db;
  };
  const Case cases[] = {
      {"new lane", {}, {{"start", 1000}, {"end", 2000}, {"db", -3}}, {{999, 0}, {1000, -3}, {2000, -3}, {2001, 0}}, -3},
      {"from zero", {}, {{"start", 0}, {"end", 2000}, {"db", -3.5}}, {{0, -3.5f}, {2000, -3.5f}, {2001, 0}}, -3.5f},
      {"over points", {{1500, 5}, {1800, 9}, {2001, 7}}, {{"start", 1000}, {"end", 2000}, {"db", -3}},
       {{999, 5}, {1000, -3}, {2000, -3}, {2001, 7}}, -3},
      {"after the curve", {{0, 2}}, {{"start", 10}, {"end", 20}, {"db", 1}}, {{0, 2}, {9, 2}, {10, 1}, {20, 1}, {21, 2}}, 1},
      {"held above", {}, {{"start", 10}, {"end", 20}, {"db", 30}}, {{9, 0}, {10, 24}, {20, 24}, {21, 0}}, 24},
      {"held below", {}, {{"start", 10}, {"end", 20}, {"db", -200}}, {{9, 0}, {10, -144}, {20, -144}, {21, 0}}, -144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = trim_engine();
    if (!c.before.empty()) set_lane(engine, kA, trim_param(), c.before);
    auto params = c.params;
    params["tracks"] = {"A", "B"};
    EXPECT_EQ(track_ok(engine, "track.trim_automation_write", params), Json({{"db", c.db}}));
    EXPECT_EQ(trim_test_points(engine, kA, trim_param()), c.after);
    EXPECT_EQ(trim_test_points(engine, kB, kVolumeParam), kNoLane);
    EXPECT_EQ(engine.undo_stack.size(), 1u);
  }
}

TEST(TrackClearTrimAutomation, CountsTheTracksThatLostATrimLane) {
  Engine engine = trim_engine();
  set_lane(engine, kA, trim_param(), {{0, -2}});
  set_lane(engine, kA, trim_param(), {});
  set_lane(engine, kA, kVolumeParam, {{0, -2}});
  EXPECT_EQ(track_ok(engine, "track.clear_trim_automation", {{"tracks", {"A", "B"}}}), Json({{"tracks", 1}}));
  EXPECT_EQ(trim_test_points(engine, kA, trim_param()), kNoLane);
  EXPECT_EQ(trim_test_points(engine, kA, kVolumeParam), (TrimPoints{{0, -2}}));
}

TEST(TrackCoalesceTrim, AddsTheTrimCurveIntoTheVolumeCurve) {
  struct Case {
    const char* name;
    TrimPoints trim;
    TrimPoints volume;  // none when empty
    TrimPoints after;
    std::uint64_t counted;
  };
  const Case cases[] = {
      {"onto the fader", {{0, -6}, {48000, 0}}, {}, {{0, -9}, {48000, -3}}, 1},
      {"onto a curve at other positions", {{0, -6}, {48000, 0}}, {{24000, -10}}, {{0, -16}, {24000, -13}, {48000, -10}}, 1},
      {"held to the volume range", {{0, 20}}, {}, {{0, 12}}, 1},
      {"an empty trim lane", {}, {}, kNoLane, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = trim_engine();
    tssn::find_track(engine.session_mut_quiet().tracks, kA)->mixer.volume_db = -3.0f;
    set_lane(engine, kA, trim_param(), c.trim);
    if (!c.volume.empty()) set_lane(engine, kA, kVolumeParam, c.volume);
    EXPECT_EQ(track_ok(engine, "track.coalesce_trim", {{"tracks", {"A", "B"}}}), Json({{"tracks", c.counted}}));
    EXPECT_EQ(trim_test_points(engine, kA, kVolumeParam), c.after);
    EXPECT_EQ(trim_test_points(engine, kA, trim_param()), kNoLane);
    EXPECT_EQ(track_with_id(engine.session(), kA).mixer.volume_db, -3.0f);
  }
}

TEST(TrackCoalesceVca, FoldsTheMastersLevelOrCurveIntoEveryMember) {
  struct Case {
    const char* name;
    float master_db;
    TrimPoints master_curve;
    float member_db;
    TrimPoints member_curve;
    float member_db_after;
    TrimPoints member_curve_after;
  };
  const Case cases[] = {
      {"levels add", -6, {}, -3, {}, -9, kNoLane},
      {"held to 12 dB", 10, {}, 5, {}, 12, kNoLane},
      {"the master's curve rides on the member's fader", 4, {{0, -6}, {1000, 0}}, -3, {}, -3, {{0, -9}, {1000, -3}}},
      {"the master's level rides on the member's curve", -2, {}, 0, {{500, -1}}, 0, {{500, -3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = trim_engine();
    auto& tracks = engine.session_mut_quiet().tracks;
    tssn::find_track(tracks, kVca)->mixer.volume_db = c.master_db;
    tssn::find_track(tracks, kA)->mixer.volume_db = c.member_db;
    if (!c.master_curve.empty()) set_lane(engine, kVca, kVolumeParam, c.master_curve);
    if (!c.member_curve.empty()) set_lane(engine, kA, kVolumeParam, c.member_curve);
    EXPECT_EQ(track_ok(engine, "track.coalesce_vca", {{"track", "VCA 1"}}),
              Json({{"coalesced", {{{"members", {kA, kB}}, {"vca", kVca}}}}}));
    EXPECT_EQ(track_with_id(engine.session(), kA).mixer.volume_db, c.member_db_after);
    EXPECT_EQ(trim_test_points(engine, kA, kVolumeParam), c.member_curve_after);
    EXPECT_EQ(track_with_id(engine.session(), kVca).mixer.volume_db, 0.0f);
    EXPECT_EQ(trim_test_points(engine, kVca, kVolumeParam), kNoLane);
  }
}

TEST(TrackCoalesceVca, WithNothingNamedEveryMasterIsCoalesced) {
  Engine engine = trim_engine();
  tssn::find_track(engine.session_mut_quiet().tracks, kOtherVca)->mixer.volume_db = -5.0f;
  EXPECT_EQ(track_ok(engine, "track.coalesce_vca"),
            Json({{"coalesced",
                   {{{"members", {kA, kB}}, {"vca", kVca}}, {{"members", Json::array()}, {"vca", kOtherVca}}}}}));
  EXPECT_EQ(track_with_id(engine.session(), kOtherVca).mixer.volume_db, 0.0f);
}

TEST(TrimAndVcaAutomation, RefusalsChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"track.trim_automation_write", {{"track", "A"}, {"start", 100}, {"end", 100}},
       "bad parameters for `track.trim_automation_write`: the selection is empty"},
      {"track.trim_automation_write", {{"track", "A"}, {"start", 100}, {"end", 200}},
       "bad parameters for `track.trim_automation_write`: `db` required"},
      {"track.trim_automation_write", {{"track", "A"}, {"start", 100}, {"end", 200}, {"db", "-3"}},
       "bad parameters for `track.trim_automation_write`: `db` required"},
      {"track.trim_automation_write", {{"start", 100}, {"end", 200}, {"db", 1}},
       "bad parameters for `track.trim_automation_write`: no tracks: pass `track`/`tracks` or select tracks"},
      {"track.coalesce_trim", Json::object(), "`track.coalesce_trim` is not available: nothing is selected"},
      {"track.clear_trim_automation", {{"track", "Nobody"}},
       "bad parameters for `track.clear_trim_automation`: no track named `Nobody`"},
      {"track.coalesce_trim", {{"tracks", Json::array()}},
       "bad parameters for `track.coalesce_trim`: no tracks: pass `track`/`tracks` or select tracks"},
      {"track.coalesce_vca", {{"tracks", {"A", "B"}}}, "bad parameters for `track.coalesce_vca`: select a VCA master"},
      {"track.coalesce_vca", {{"track", "Nobody"}}, "bad parameters for `track.coalesce_vca`: no track named `Nobody`"},
  };
  testing::expect_refusals_change_nothing(cases, trim_engine);
}

}  // namespace
}  // namespace tessaphon::engine
