// On/off track properties, insert bypass, and the small per-track settings.
#include "tessaphon/engine/cmd/track/track_flags.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/cmd/track/track_settings.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;

Engine flag_engine() {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A");
  add_test_track(session, tssn::TrackKind::Audio, "B");
  add_test_track(session, tssn::TrackKind::Vca, "Drums VCA");
  add_test_track(session, tssn::TrackKind::Aux, "Verb");
  return engine_new(std::move(session));
}

TEST(SetTrackFlag, ABooleanSetsAndAnythingElseTogglesTheTargetsAsAGroup) {
  struct Case {
    const char* command;
    TrackFlag field;
    Json params;
    bool b_before;
    bool value;
  };
  const Case cases[] = {
      {"track.hide", &tssn::Track::hidden, Json::object(), true, true},
      {"track.hide", &tssn::Track::hidden, {{"hidden", false}}, true, false},
      {"track.make_inactive", &tssn::Track::inactive, {{"inactive", "yes"}}, false, true},
      {"track.pin", &tssn::Track::pinned, {{"hidden", false}}, true, false},  // the first key decides
      {"track.freeze", &tssn::Track::frozen, {{"value", true}}, false, true},
      {"track.timebase", &tssn::Track::ticks_timebase, {{"ticks", true}}, false, true},
      {"track.timebase", &tssn::Track::ticks_timebase, {{"value", false}, {"ticks", true}}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = flag_engine();
    auto params = c.params;
    params["tracks"] = {"A", "B"};
    if (c.b_before) {
      // Only B has the field set: a toggle turns both on.
      track_ok(engine, c.command, {{"track", "B"}, {"value", true}});
    }
    const tssn::Session before = engine.session();
    EXPECT_EQ(track_ok(engine, c.command, params), Json({{"value", c.value}, {"tracks", {1, 2}}}));
    tssn::Session expected = before;
    expected.tracks[0].*c.field = c.value;
    expected.tracks[1].*c.field = c.value;
    EXPECT_EQ(engine.session(), expected);  // nothing but that field changes
  }
  Engine engine = flag_engine();
  EXPECT_EQ(track_ok(engine, "track.hide", {{"tracks", {"A", "B"}}})["value"], true);
  EXPECT_EQ(track_ok(engine, "track.hide", {{"tracks", {"A", "B"}}})["value"], false);
}

TEST(TrackBypassInserts, TogglesOccupiedSlotsAsAGroup) {
  Engine engine = flag_engine();
  auto& session = engine.session_mut_quiet();
  session.tracks[0].mixer.inserts = {tssn::Insert{"eq"}, std::nullopt, tssn::Insert{"comp"}};
  session.tracks[1].mixer.inserts = {tssn::Insert{"verb"}};
  session.tracks[1].mixer.inserts[0]->bypass = true;
  const auto& a = [&]() -> const tssn::Mixer& { return engine.session().tracks[0].mixer; };
  EXPECT_EQ(track_ok(engine, "track.bypass_inserts", {{"tracks", {"A", "B"}}}), Json({{"bypass", true}}));
  EXPECT_TRUE(a().inserts[0]->bypass && a().inserts[2]->bypass && !a().inserts[1]);
  EXPECT_EQ(track_ok(engine, "track.bypass_inserts", {{"tracks", {"A", "B"}}}), Json({{"bypass", false}}));
  EXPECT_FALSE(engine.session().tracks[1].mixer.inserts[0]->bypass);
  EXPECT_EQ(track_ok(engine, "track.bypass_inserts", {{"track", "Verb"}}), Json({{"bypass", false}}));
  EXPECT_EQ(track_ok(engine, "track.bypass_inserts", {{"track", "A"}, {"bypass", true}}), Json({{"bypass", true}}));
}

TEST(TrackSettings, FolderVcaElasticScrollAndObject) {
  Engine engine = flag_engine();
  EXPECT_EQ(track_ok(engine, "track.folder_toggle", {{"track", "A"}}), Json({{"open", false}}));
  EXPECT_EQ(track_ok(engine, "track.folder_toggle", {{"track", "A"}, {"open", "yes"}}), Json({{"open", true}}));
  EXPECT_EQ(track_ok(engine, "track.folder_toggle", {{"track", "A"}, {"open", true}}), Json({{"open", true}}));
  EXPECT_TRUE(engine.undo_stack.empty());

  EXPECT_EQ(track_ok(engine, "track.vca", {{"tracks", {"A", "B"}}, {"vca", "Drums VCA"}}), Json({{"vca", 3}}));
  EXPECT_EQ(engine.session().tracks[1].mixer.vca, 3u);
  EXPECT_EQ(track_ok(engine, "track.vca", {{"track", "A"}, {"vca", nullptr}}), Json({{"vca", nullptr}}));
  EXPECT_EQ(track_ok(engine, "track.vca", {{"track", "B"}}), Json({{"vca", nullptr}}));
  EXPECT_EQ(engine.session().tracks[1].mixer.vca, std::nullopt);

  EXPECT_EQ(track_ok(engine, "track.elastic", {{"track", "A"}, {"algorithm", "rhythmic"}}), Json({{"algorithm", "rhythmic"}}));
  EXPECT_EQ(track_ok(engine, "track.elastic", {{"track", "A"}, {"algorithm", "None"}}), Json({{"algorithm", "None"}}));
  EXPECT_EQ(track_ok(engine, "track.elastic", {{"track", "A"}}), Json({{"algorithm", nullptr}}));

  const auto steps = engine.undo_stack.size();
  EXPECT_EQ(track_ok(engine, "track.scroll_to", {{"track", "Verb"}}), Json({{"track", 4}}));
  EXPECT_EQ(engine.session().edit.selected_tracks, std::vector<std::uint64_t>{4});
  EXPECT_EQ(engine.undo_stack.size(), steps);

  track_ok(engine, "track.object", {{"track", "B"}, {"object", true}});
  EXPECT_EQ(track_ok(engine, "track.object", {{"tracks", {"A", "B"}}, {"object", "yes"}}),
            Json({{"tracks", {{{"track", 1}, {"object", true}}, {{"track", 2}, {"object", false}}}}}));
  EXPECT_TRUE(engine.session().edit.flags.contains("object.1"));
  EXPECT_FALSE(engine.session().edit.flags.contains("object.2"));
  EXPECT_EQ(track_ok(engine, "track.clear_clip_indicators"), Json({{"cleared", true}}));
}

TEST(TrackSettings, RecordArmedTracksSwitchToInputOnlyWithoutMarkingTheSessionChanged) {
  Engine engine = flag_engine();
  EXPECT_EQ(track_ok(engine, "track.set_record_to_input_only"), Json({{"tracks", 0}}));
  auto& live = engine.session_mut_quiet();
  live.tracks[0].mixer.record_arm = true;
  live.tracks[3].mixer.record_arm = true;
  const bool changed = engine.session_changed();
  const auto revision = engine.revision();
  EXPECT_EQ(track_ok(engine, "track.set_record_to_input_only", {{"anything", 1}}), Json({{"tracks", 2}}));
  EXPECT_GT(engine.revision(), revision);
  EXPECT_EQ(engine.session_changed(), changed);
  EXPECT_TRUE(engine.session().tracks[3].mixer.input_monitor);
  EXPECT_FALSE(engine.session().tracks[1].mixer.input_monitor);
  EXPECT_TRUE(engine.undo_stack.empty());
}

}  // namespace
}  // namespace tessaphon::engine
