// Channel strip commands through the engine's command entry, as menus and control clients run
// them.
#include "tessaphon/engine/cmd/mix/strip_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;
using testing::track_with_id;

// Tracks 1 "Lead" (mono), 2 "Pad" (stereo), 3 "Verb" (an aux); Lead and Pad share an active mix
// group that links volume, mute and record.
Engine strip_engine(bool group_active = true) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "Lead");
  add_test_track(session, tssn::TrackKind::Audio, "Pad", {tssn::ChannelVariant::Stereo});
  add_test_track(session, tssn::TrackKind::Aux, "Verb", {tssn::ChannelVariant::Stereo});
  tssn::Group group;
  group.id = 99;
  group.members = {1, 2};
  group.mix = true;
  group.active = group_active;
  group.attributes = {"volume", "mute", "record"};
  session.groups.push_back(group);
  session.tracks[0].mixer.volume_db = -6.0f;
  session.tracks[1].mixer.volume_db = -10.0f;
  return engine_new(std::move(session));
}

float volume_of(const Engine& engine, std::uint64_t id) { return track_with_id(engine.session(), id).mixer.volume_db; }

TEST(MixVolume, LinkedMembersFollowTheTargetByTheSameChangeAndAreMovedOnce) {
  struct Case {
    const char* what;
    Json params;
    bool group_active;
    float lead;
    float pad;
    bool clamped;
  };
  const Case cases[] = {
      {"relative", {{"track", 1}, {"delta_db", 3}}, true, -3.0f, -7.0f, false},
      {"absolute: the member moves by +16", {{"track", 1}, {"db", 10}}, true, 10.0f, 6.0f, false},
      {"the absolute value wins", {{"track", 1}, {"db", 3}, {"delta_db", 10}}, true, 3.0f, -1.0f, false},
      {"a member leaving the range is clamped", {{"track", 2}, {"db", 12}}, true, 12.0f, 12.0f, true},
      {"the target itself is clamped", {{"track", 1}, {"delta_db", -200}}, true, -144.0f, -144.0f, true},
      {"both targets: the second moves once", {{"tracks", {1, 2}}, {"delta_db", 2}}, true, -4.0f, -8.0f, false},
      {"an inactive group links nothing", {{"track", 1}, {"delta_db", 3}}, false, -3.0f, -10.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine = strip_engine(c.group_active);
    const Json answer = track_ok(engine, "mix.volume", c.params);
    EXPECT_EQ(volume_of(engine, 1), c.lead);
    EXPECT_EQ(volume_of(engine, 2), c.pad);
    EXPECT_EQ(answer["clamped"], c.clamped);
    EXPECT_EQ(answer["volumes"].front()["db"], Json(c.params.contains("tracks") ? c.lead : volume_of(engine, c.params["track"])));
  }
  Engine engine = strip_engine();
  EXPECT_EQ(json_text(track_ok(engine, "mix.volume", {{"tracks", {2, 1}}, {"delta_db", 1}})),
            R"({"clamped":false,"tracks":2,"volumes":[{"db":-9.0,"track":2},{"db":-5.0,"track":1}]})");
}

TEST(MixVolume, GroupsThatAreNotActiveMixGroupsLinkingTheAttributeLinkNothing) {
  tssn::Group group;
  group.members = {1, 2};
  group.mix = true;
  group.active = true;
  group.attributes = {"mute"};
  tssn::Group edit_only = group;
  edit_only.mix = false;
  edit_only.attributes = {"volume"};
  const std::vector<tssn::Group> groups{group, edit_only};
  EXPECT_EQ(tracks_linked_by_group(groups, 1, "volume"), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(tracks_linked_by_group(groups, 2, "mute"), (std::vector<std::uint64_t>{2, 1}));
  EXPECT_EQ(tracks_linked_by_group(groups, 3, "mute"), (std::vector<std::uint64_t>{3}));
}

TEST(MixStrip, RefusalsNameTheCommandAndLeaveSessionAndRevisionAlone) {
  struct Case {
    const char* command;
    Json params;
    const char* text;
  };
  const Case cases[] = {
      {"mix.volume", {{"track", 1}}, "bad parameters for `mix.volume`: `db` or `delta_db` required"},
      {"mix.volume", {{"track", 1}, {"db", "3"}}, "bad parameters for `mix.volume`: `db` or `delta_db` required"},
      {"mix.volume", Json::object(), "`mix.volume` is not available: nothing is selected"},
      {"mix.volume", {{"tracks", {1, "Nope"}}, {"db", 0}}, "bad parameters for `mix.volume`: unknown track \"Nope\""},
      {"mix.pan", {{"track", 1}, {"pan", "0"}}, "bad parameters for `mix.pan`: `pan` (number) required"},
      {"mix.pan", {{"track", 1}, {"pan", 0}, {"index", 0.5}}, "bad parameters for `mix.pan`: `index` must be 0 or 1"},
      {"mix.pan", {{"track", 1}, {"pan", 0}, {"index", "1"}}, "bad parameters for `mix.pan`: `index` must be 0 or 1"},
      {"mix.pan", {{"track", 2}, {"pan", 0}},
       "bad parameters for `mix.pan`: `Pad` is stereo: give `index` 0 (left channel) or 1 (right channel)"},
      {"mix.pan", {{"tracks", {2, 1}}, {"pan", 0}, {"index", 1}},
       "bad parameters for `mix.pan`: `Lead` is mono: its only panner is `index` 0"},
      {"mix.trim", {{"track", 1}, {"db", "3"}}, "bad parameters for `mix.trim`: `db` (number) required"},
      {"mix.automation_mode", {{"track", 1}, {"mode", "auto"}}, "bad parameters for `mix.automation_mode`: unknown mode"},
      {"mix.new_bus", {{"name", "  "}}, "bad parameters for `mix.new_bus`: `name` required"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return strip_engine(); });
}

TEST(MixPan, WritesThePanelAtTheIndexAndClamps) {
  Engine engine = strip_engine();
  EXPECT_EQ(track_ok(engine, "mix.pan", {{"track", 2}, {"pan", 0.25}, {"index", 1.0}}), Json({{"pan", 0.25}}));
  EXPECT_EQ(track_with_id(engine.session(), 2).mixer.pan, (std::vector<float>{-1.0f, 0.25f}));
  EXPECT_EQ(track_ok(engine, "mix.pan", {{"track", 1}, {"pan", 1.5}, {"index", nullptr}}), Json({{"pan", 1.0}}));
  EXPECT_EQ(track_with_id(engine.session(), 1).mixer.pan, (std::vector<float>{1.0f}));
}

TEST(MixToggles, TogglesSetUnlessEveryTargetHasTheSwitchAndGroupsFollow) {
  Engine engine = strip_engine();
  track_ok(engine, "mix.solo", {{"track", 1}, {"value", true}});
  EXPECT_EQ(track_ok(engine, "mix.solo", {{"tracks", {1, 2}}}), Json({{"value", true}}));
  EXPECT_EQ(track_ok(engine, "mix.solo", {{"tracks", {1, 2}}, {"value", 1}}), Json({{"value", false}}));
  // Mute is linked by the group: muting Lead mutes Pad too.
  EXPECT_EQ(track_ok(engine, "mix.mute", {{"track", 1}}), Json({{"value", true}}));
  EXPECT_TRUE(track_with_id(engine.session(), 2).mixer.mute);
  track_ok(engine, "mix.clear_mutes");
  EXPECT_FALSE(track_with_id(engine.session(), 1).mixer.mute);
  EXPECT_FALSE(track_with_id(engine.session(), 2).mixer.mute);
}

TEST(MixSolo, AnExclusiveSoloClearsEveryOtherSolo) {
  struct Case {
    Json params;
    std::string solo_mode;
    bool verb_stays;
  };
  const Case cases[] = {
      {{{"track", 1}, {"exclusive", true}}, "sip", false},
      {{{"track", 1}}, "xor", false},
      {{{"track", 1}}, "sip", true},
      {{{"track", 1}, {"value", false}, {"exclusive", true}}, "xor", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump() + " " + c.solo_mode);
    auto session = strip_engine().session();
    session.edit.solo_mode = c.solo_mode;
    session.tracks[2].mixer.solo = true;
    session.tracks[2].mixer.solo_safe = true;  // solo safe does not protect from an exclusive solo
    Engine engine = engine_new(std::move(session));
    track_ok(engine, "mix.solo", c.params);
    EXPECT_EQ(track_with_id(engine.session(), 3).mixer.solo, c.verb_stays);
  }
}

TEST(MixRecordArm, TheToggleLooksOnlyAtTracksItCanArm) {
  Engine engine = strip_engine(false);
  // An aux track alone: the toggle answers true and arms nothing.
  EXPECT_EQ(track_ok(engine, "mix.record_arm", {{"track", 3}}), Json({{"value", true}}));
  EXPECT_FALSE(track_with_id(engine.session(), 3).mixer.record_arm);
  // An armed audio track selected with the aux track is disarmed by the toggle.
  track_ok(engine, "mix.record_arm", {{"track", 1}, {"value", true}});
  EXPECT_EQ(track_ok(engine, "mix.record_arm", {{"tracks", {1, 3}}}), Json({{"value", false}}));
  EXPECT_FALSE(track_with_id(engine.session(), 1).mixer.record_arm);
}

TEST(MixRecordArm, ArmingAndMonitoringMoveTheRevisionOnly) {
  for (const char* command : {"mix.record_arm", "mix.input_monitor"}) {
    SCOPED_TRACE(command);
    Engine engine = strip_engine();
    const auto revision = engine.revision();
    track_ok(engine, command, {{"track", 1}});
    EXPECT_GT(engine.revision(), revision);
    EXPECT_FALSE(engine.session_changed());
    EXPECT_FALSE(engine.is_modified());
    EXPECT_TRUE(engine.undo_stack.empty());
    EXPECT_EQ(engine.journal.size(), 1u);
  }
  // The record group arms the member with the target.
  Engine engine = strip_engine();
  track_ok(engine, "mix.record_arm", {{"track", 1}});
  EXPECT_TRUE(track_with_id(engine.session(), 2).mixer.record_arm);
}

TEST(MixStrip, TrimModeAndNewBus) {
  Engine engine = strip_engine();
  EXPECT_EQ(track_ok(engine, "mix.trim", {{"track", 1}, {"db", 30}}), Json({{"db", 24.0}}));
  EXPECT_EQ(track_ok(engine, "mix.automation_mode", {{"track", 1}, {"mode", "Touch/Latch"}}),
            Json({{"mode", "TouchLatch"}}));
  EXPECT_EQ(track_ok(engine, "mix.automation_mode", {{"track", 1}, {"mode", "touchlatch"}}),
            Json({{"mode", "TouchLatch"}}));
  const Json bus = track_ok(engine, "mix.new_bus", {{"name", "FX"}, {"format", "5.1"}});
  ASSERT_EQ(engine.session().busses.size(), 1u);
  EXPECT_EQ(engine.session().busses[0].format, (tssn::ChannelFormat{tssn::ChannelVariant::Surround51}));
  const auto undo_steps = engine.undo_stack.size();
  EXPECT_EQ(track_ok(engine, "mix.new_bus", {{"name", "fx"}}), bus);
  EXPECT_EQ(engine.session().busses.size(), 1u);
  EXPECT_EQ(engine.undo_stack.size(), undo_steps);  // reusing a bus changes nothing
  track_ok(engine, "mix.new_bus", {{"name", "Verb"}, {"format", "Hexaphonic"}});
  EXPECT_EQ(engine.session().busses[1].format, (tssn::ChannelFormat{tssn::ChannelVariant::Stereo}));
}

}  // namespace
}  // namespace tessaphon::engine
