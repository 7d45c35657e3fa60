// Inserts bypassed and sends muted by slot bank or plug-in category.
#include "tessaphon/engine/cmd/track/group_bypass.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;

tssn::Insert insert_of(const char* plugin, bool bypass = false) {
  tssn::Insert insert{plugin};
  insert.bypass = bypass;
  return insert;
}

tssn::SendSlot send_of(bool mute = false) {
  tssn::SendSlot send{tssn::OutputTarget::to_bus(9)};
  send.mute = mute;
  return send;
}

// "A": an open compressor in B, an EQ in A, a VST3 plug-in in G, sends in A and G.
// "B": a bypassed compressor in C, a reverb in F, a muted send in B.
Engine bank_engine() {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A");
  add_test_track(session, tssn::TrackKind::Audio, "B");
  add_test_track(session, tssn::TrackKind::Audio, "Bare");
  auto& a = session.tracks[0].mixer;
  a.inserts[0] = insert_of("eq_7band");
  a.inserts[1] = insert_of("compressor");
  a.inserts[6] = insert_of("vst3:0123456789ABCDEF0123456789ABCDEF");
  a.sends[0] = send_of();
  a.sends[6] = send_of();
  auto& b = session.tracks[1].mixer;
  b.inserts[2] = insert_of("compressor", true);
  b.inserts[5] = insert_of("room_reverb");
  b.sends[1] = send_of(true);
  return engine_new(std::move(session));
}

// The bypass states of the occupied insert slots of "A" then "B", slot by slot.
std::vector<bool> bypass_states(const Engine& engine) {
  std::vector<bool> states;
  for (std::size_t t = 0; t < 2; ++t) {
    for (const auto& slot : engine.session().tracks[t].mixer.inserts) {
      if (slot) states.push_back(slot->bypass);
    }
  }
  return states;
}

std::vector<bool> mute_states(const Engine& engine) {
  std::vector<bool> states;
  for (std::size_t t = 0; t < 2; ++t) {
    for (const auto& slot : engine.session().tracks[t].mixer.sends) {
      if (slot) states.push_back(slot->mute);
    }
  }
  return states;
}

TEST(BypassMatchingInserts, SetsOrTogglesTheGroupOfEachCommand) {
  struct Case {
    const char* command;
    Json params;
    Json answer;
    std::vector<bool> after;  // A: eq, comp, vst3; B: comp, reverb
  };
  const Case cases[] = {
      {"track.bypass_dynamics", Json::object(), {{"bypass", true}, {"inserts", 2}}, {false, true, false, true, false}},
      {"track.bypass_dynamics", {{"bypass", false}}, {{"bypass", false}, {"inserts", 2}}, {false, false, false, false, false}},
      {"track.bypass_dynamics", {{"bypass", "yes"}}, {{"bypass", true}, {"inserts", 2}}, {false, true, false, true, false}},
      {"track.bypass_eq", Json::object(), {{"bypass", true}, {"inserts", 1}}, {true, false, false, true, false}},
      {"track.bypass_reverb", Json::object(), {{"bypass", true}, {"inserts", 1}}, {false, false, false, true, true}},
      {"track.bypass_delay", Json::object(), {{"bypass", false}, {"inserts", 0}}, {false, false, false, true, false}},
      {"track.bypass_modulation", {{"bypass", true}}, {{"bypass", true}, {"inserts", 0}}, {false, false, false, true, false}},
      {"track.bypass_inserts_ae", Json::object(), {{"bypass", true}, {"inserts", 3}}, {true, true, false, true, false}},
      {"track.bypass_inserts_fj", Json::object(), {{"bypass", true}, {"inserts", 2}}, {false, false, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = bank_engine();
    auto params = c.params;
    params["tracks"] = {"A", "B", "Bare"};
    EXPECT_EQ(track_ok(engine, c.command, params), c.answer);
    EXPECT_EQ(bypass_states(engine), c.after);
  }
}

TEST(BypassMatchingInserts, AFullyBypassedGroupIsReleasedByTheNextToggle) {
  Engine engine = bank_engine();
  const Json both = {{"tracks", {"A", "B"}}};
  EXPECT_EQ(track_ok(engine, "track.bypass_dynamics", both), Json({{"bypass", true}, {"inserts", 2}}));
  EXPECT_EQ(track_ok(engine, "track.bypass_dynamics", both), Json({{"bypass", false}, {"inserts", 2}}));
  EXPECT_EQ(bypass_states(engine), (std::vector<bool>{false, false, false, false, false}));
}

TEST(MuteSendRange, SetsOrTogglesTheSendsOfTheBank) {
  struct Case {
    const char* command;
    Json params;
    Json answer;
    std::vector<bool> after;  // A: A, G; B: B
  };
  const Case cases[] = {
      {"track.mute_sends_ae", Json::object(), {{"mute", true}, {"sends", 2}}, {true, false, true}},
      {"track.mute_sends_fj", Json::object(), {{"mute", true}, {"sends", 1}}, {false, true, true}},
      {"track.mute_sends", Json::object(), {{"mute", true}, {"sends", 3}}, {true, true, true}},
      {"track.mute_sends", {{"mute", 1}}, {{"mute", true}, {"sends", 3}}, {true, true, true}},
      {"track.mute_sends", {{"mute", false}}, {{"mute", false}, {"sends", 3}}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = bank_engine();
    auto params = c.params;
    params["tracks"] = {"A", "B"};
    EXPECT_EQ(track_ok(engine, c.command, params), c.answer);
    EXPECT_EQ(mute_states(engine), c.after);
  }
  Engine engine = bank_engine();
  track_ok(engine, "track.mute_sends", {{"tracks", {"A", "B"}}});
  EXPECT_EQ(track_ok(engine, "track.mute_sends", {{"tracks", {"A", "B"}}}), Json({{"mute", false}, {"sends", 3}}));
  EXPECT_EQ(track_ok(engine, "track.mute_sends_fj", {{"track", "Bare"}}), Json({{"mute", false}, {"sends", 0}}));
}

TEST(InsertAndSendGroups, RefusalsChangeNothingAndNameTheSharedBody) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"track.bypass_eq", Json::object(), "`track.bypass_eq` is not available: nothing is selected"},
      {"track.bypass_eq", {{"track", "Nobody"}}, "bad parameters for `track.bypass_inserts`: no track named `Nobody`"},
      {"track.bypass_inserts_fj", {{"tracks", Json::array()}},
       "bad parameters for `track.bypass_inserts`: no tracks: pass `track`/`tracks` or select tracks"},
      {"track.mute_sends_ae", {{"track", 99}}, "bad parameters for `track.mute_sends`: no track with id 99"},
      {"track.mute_sends_fj", Json::object(), "`track.mute_sends_fj` is not available: nothing is selected"},
  };
  testing::expect_refusals_change_nothing(cases, bank_engine);
}

}  // namespace
}  // namespace tessaphon::engine
