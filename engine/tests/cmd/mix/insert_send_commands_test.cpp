// Insert, plug-in state and send commands through the engine's command entry.
#include "tessaphon/engine/cmd/mix/insert_commands.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/cmd/mix/slot_args.hpp"
#include "tessaphon/tssn/base64.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;
using testing::track_with_id;

// Track 1 "Keys" with gain inserts in slots A and B, track 2 "Synth" (an instrument track without
// an instrument), a bus "Verb".
Engine insert_engine() {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "Keys");
  add_test_track(session, tssn::TrackKind::Instrument, "Synth");
  session.busses.push_back(tssn::Bus{50, "Verb", {tssn::ChannelVariant::Stereo}});
  session.busses.push_back(tssn::Bus{51, "Drums", {tssn::ChannelVariant::Stereo}});
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "mix.insert", {{"track", 1}, {"plugin", "gain"}});
  track_ok(engine, "mix.insert", {{"track", 1}, {"plugin", "gain"}});
  return engine;
}

const tssn::Insert& insert_at(const Engine& engine, std::uint64_t track, std::size_t slot) {
  return *track_with_id(engine.session(), track).mixer.inserts.at(slot);
}

TEST(SlotArgs, NumbersLettersAndDecimalTexts) {
  struct Case {
    Json value;
    std::optional<std::uint8_t> slot;
  };
  const Case cases[] = {
      {3, 3},       {"3", 3},    {"+3", 3},       {" +3 ", 3},   {"d", 3},     {"D", 3},        {"j", 9},
      {"003", 3},   {10, {}},    {"k", {}},       {"-1", {}},    {2.0, {}},    {true, {}},      {"", {}},
      {"+", {}},    {-1, {}},    {nullptr, {}},   {"10", {}},    {Json::array({1}), {}},
      {"99999999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_slot_arg(Json{{"slot", c.value}}, "slot"), c.slot) << c.value.dump();
  EXPECT_EQ(parse_slot_arg(Json::object(), "slot"), std::nullopt);
}

TEST(MixInsert, LandsInTheFirstEmptySlotWithEveryParameterAtItsDefault) {
  Engine engine = insert_engine();
  EXPECT_EQ(track_ok(engine, "mix.insert", {{"track", 1}, {"plugin", "gain"}, {"params", {{"gain", 40}}}}),
            Json({{"plugin", "gain"}, {"slot", 2}, {"track", 1}}));
  const tssn::Insert& made = insert_at(engine, 1, 2);
  EXPECT_EQ(made.params.at("gain"), 24.0f);  // held to the parameter's range
  EXPECT_EQ(made.preset, "<factory default>");
  EXPECT_TRUE(made.active);
  EXPECT_FALSE(made.bypass);
  EXPECT_FALSE(made.state.has_value());
  EXPECT_EQ(insert_at(engine, 1, 0).params.at("gain"), 0.0f);
  // A text value stores the default; a slot letter replaces that slot.
  track_ok(engine, "mix.insert", {{"track", 1}, {"plugin", "gain"}, {"slot", "B"}, {"params", {{"gain", "x"}}}});
  EXPECT_EQ(insert_at(engine, 1, 1).params.at("gain"), 0.0f);
  for (int i = 3; i < 10; ++i) track_ok(engine, "mix.insert", {{"track", 1}, {"plugin", "gain"}});
  EXPECT_EQ(track_refusal(engine, "mix.insert", {{"track", 1}, {"plugin", "gain"}}),
            "bad parameters for `mix.insert`: all insert slots are in use");
}

TEST(MixInsert, RefusalsLeaveSessionAndRevisionAlone) {
  struct Case {
    const char* command;
    Json params;
    const char* text;
  };
  const Case cases[] = {
      {"mix.insert", {{"track", 1}}, "bad parameters for `mix.insert`: `plugin` required"},
      {"mix.insert", {{"track", 1}, {"plugin", "Gain"}}, "bad parameters for `mix.insert`: unknown plugin `Gain`"},
      {"mix.insert", {{"track", 1}, {"plugin", "gain"}, {"slot", 10}},
       "bad parameters for `mix.insert`: `slot` must be 0..9 or a..j"},
      {"mix.insert", {{"track", 1}, {"plugin", "gain"}, {"params", {{"bogus", 1}}}},
       "bad parameters for `mix.insert`: `gain` has no parameter `bogus`"},
      {"mix.insert_bypass", {{"track", 1}, {"slot", "c"}}, "bad parameters for `mix.insert_bypass`: empty slot"},
      {"mix.insert_remove", {{"track", 1}}, "bad parameters for `mix.insert_remove`: `slot` must be 0..9 or a..j"},
      {"mix.insert_param", {{"track", 1}, {"slot", 0}, {"value", 1}},
       "bad parameters for `mix.insert_param`: `param` required"},
      {"mix.insert_param", {{"track", 1}, {"slot", 0}, {"param", "gain"}, {"value", "3"}},
       "bad parameters for `mix.insert_param`: `value` must be a number"},
      {"mix.insert_param", {{"track", 1}, {"slot", 0}, {"param", "nope"}, {"value", 3}},
       "bad parameters for `mix.insert_param`: `gain` has no parameter `nope`"},
      {"mix.insert_params", {{"track", 1}, {"slot", 0}, {"params", 3}},
       "bad parameters for `mix.insert_params`: `params` must be an object"},
      {"mix.insert_params", {{"track", 1}, {"slot", 0}, {"params", {{"zz", 1}, {"aa", 2}, {"gain", "x"}}}},
       "bad parameters for `mix.insert_params`: `gain` has no parameter(s): aa, zz"},
      {"mix.insert_params", {{"track", 1}, {"slot", 0}, {"params", {{"gain", "x"}}}},
       "bad parameters for `mix.insert_params`: parameter(s) need a numeric value: gain"},
      {"mix.insert_move", {{"track", 1}, {"from", "a"}, {"to", "z"}}, "bad parameters for `mix.insert_move`: `to` slot"},
      {"mix.send", {{"track", 1}}, "bad parameters for `mix.send`: `bus` required"},
      {"mix.send", {{"track", 1}, {"bus", "Nowhere"}}, "bad parameters for `mix.send`: no bus named \"Nowhere\""},
      {"mix.send", {{"track", 1}, {"bus", "Verb"}, {"slot", "k"}},
       "bad parameters for `mix.send`: `slot` must be 0..9 or a..j"},
      {"mix.send_level", {{"track", 1}, {"slot", 3}, {"db", 0}}, "bad parameters for `mix.send_level`: empty send slot"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return insert_engine(); });
}

TEST(MixInsert, BypassParamsPresetAndMove) {
  Engine engine = insert_engine();
  EXPECT_EQ(track_ok(engine, "mix.insert_bypass", {{"track", 1}, {"slot", 0}, {"value", "yes"}}),
            Json({{"bypass", true}}));
  EXPECT_EQ(track_ok(engine, "mix.insert_bypass", {{"track", 1}, {"slot", 0}}), Json({{"bypass", false}}));
  EXPECT_EQ(track_ok(engine, "mix.insert_param", {{"track", 1}, {"slot", "a"}, {"param", "gain"}, {"value", 99}}),
            Json({{"value", 24.0}}));
  EXPECT_EQ(track_ok(engine, "mix.insert_params",
                     {{"track", 1}, {"slot", 1}, {"params", Json::object()}, {"preset", "Loud"}}),
            Json({{"set", 0}}));
  EXPECT_EQ(insert_at(engine, 1, 1).preset, "Loud");
  // Moving onto an occupied slot swaps; onto an empty slot leaves the first empty.
  track_ok(engine, "mix.insert_move", {{"track", 1}, {"from", "a"}, {"to", "b"}});
  EXPECT_EQ(insert_at(engine, 1, 0).preset, "Loud");
  EXPECT_EQ(insert_at(engine, 1, 1).params.at("gain"), 24.0f);
  track_ok(engine, "mix.insert_move", {{"track", 1}, {"from", "a"}, {"to", "c"}});
  const auto& inserts = track_with_id(engine.session(), 1).mixer.inserts;
  EXPECT_FALSE(inserts[0].has_value());
  EXPECT_EQ(inserts[2]->preset, "Loud");
  track_ok(engine, "mix.insert_remove", {{"track", 1}, {"slot", 2}});
  EXPECT_FALSE(track_with_id(engine.session(), 1).mixer.inserts[2].has_value());
  EXPECT_EQ(track_ok(engine, "mix.insert_remove", {{"track", 1}, {"slot", 2}}), Json::object());
}

TEST(MixInsertState, DecodesStoresAndClears) {
  struct Case {
    Json params;
    const char* answer_or_refusal;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {{{"slot", "a"}, {"state", "AQID"}}, R"({"bytes":3})", "AQID"},
      {{{"slot", " +0 "}, {"state", "AQ\nI D"}}, R"({"bytes":3})", "AQID"},
      {{{"slot", 0}, {"state", ""}}, R"({"bytes":0})", std::nullopt},
      {{{"slot", 0}, {"state", nullptr}}, R"({"bytes":0})", std::nullopt},
      {{{"slot", 0}, {"state", "AQID="}}, "bad parameters for `mix.insert_state`: `state` is not valid base64 (or is too large)", {}},
      {{{"slot", 0}, {"state", 5}}, "bad parameters for `mix.insert_state`: `state` must be a base64 string or null", {}},
      {{{"state", "AQID"}}, "bad parameters for `mix.insert_state`: `slot` required", {}},
      {{{"slot", "k"}}, "bad parameters for `mix.insert_state`: slot out of range", {}},
      {{{"slot", 12}}, "bad parameters for `mix.insert_state`: slot out of range", {}},
      {{{"slot", -1}}, "bad parameters for `mix.insert_state`: `slot` must be a number or a letter", {}},
      {{{"slot", true}}, "bad parameters for `mix.insert_state`: `slot` must be a number or a letter", {}},
      {{{"slot", "c"}, {"state", "AQID"}}, "bad parameters for `mix.insert_state`: empty slot", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = insert_engine();
    auto params = c.params;
    params["track"] = "Keys";
    auto result = execute_command(engine, "mix.insert_state", params);
    EXPECT_EQ(result ? json_text(*result) : to_text(result.error()), c.answer_or_refusal);
    if (result) EXPECT_EQ(insert_at(engine, 1, 0).state, c.stored);
  }
  Engine engine = insert_engine();
  EXPECT_EQ(track_refusal(engine, "mix.insert_state", {{"slot", 0}}),
            "bad parameters for `mix.insert_state`: `track` required");
  EXPECT_EQ(track_refusal(engine, "mix.insert_state", {{"track", 2}, {"slot", "instrument"}, {"state", nullptr}}),
            "bad parameters for `mix.insert_state`: empty slot");
  EXPECT_EQ(track_refusal(engine, "mix.insert_state", {{"track", 9}, {"slot", 0}}),
            "bad parameters for `mix.insert_state`: no track with id 9");
}

TEST(MixInsertState, TheSameStateTwiceChangesTheSessionOnceAndLeavesNoUndoStep) {
  Engine engine = insert_engine();
  const auto undo_steps = engine.undo_stack.size();
  const auto journal = engine.journal.size();
  track_ok(engine, "mix.insert_state", {{"track", 1}, {"slot", 0}, {"state", "AQID"}});
  const auto revision = engine.revision();
  const auto shared = engine.shared_session();
  EXPECT_EQ(track_ok(engine, "mix.insert_state", {{"track", 1}, {"slot", "A"}, {"state", "A Q I D"}}),
            Json({{"bytes", 3}}));
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(engine.shared_session(), shared);
  EXPECT_EQ(engine.undo_stack.size(), undo_steps);
  EXPECT_EQ(engine.journal.size(), journal);
}

TEST(MixInsertState, AStoredStateThatDoesNotDecodeCanBeCleared) {
  for (const Json& clear : {Json(nullptr), Json("")}) {
    SCOPED_TRACE(clear.dump());
    auto session = insert_engine().session();
    session.tracks[0].mixer.inserts[0]->state = "not base64!";
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(track_ok(engine, "mix.insert_state", {{"track", 1}, {"slot", 0}, {"state", clear}}),
              Json({{"bytes", 0}}));
    EXPECT_FALSE(insert_at(engine, 1, 0).state.has_value());
  }
}

TEST(MixInsertState, TheStoredStatesOfASessionStayUnderTheLimit) {
  auto session = insert_engine().session();
  // One stored state 8 characters short of the session's limit.
  session.tracks[0].mixer.inserts[0]->state = std::string(kStoredStatesLimit - 8, 'A');
  Engine engine = engine_new(std::move(session));
  const std::string refusal = "bad parameters for `mix.insert_state`: `state` is not valid base64 (or is too large)";
  // Eight more characters would reach the limit; four stay under it.
  EXPECT_EQ(track_refusal(engine, "mix.insert_state", {{"track", 1}, {"slot", 1}, {"state", "AQIDBAUG"}}), refusal);
  EXPECT_FALSE(insert_at(engine, 1, 1).state.has_value());
  EXPECT_EQ(track_ok(engine, "mix.insert_state", {{"track", 1}, {"slot", 1}, {"state", "AQID"}}),
            Json({{"bytes", 3}}));
  // Replacing the large state itself counts only the new text.
  EXPECT_EQ(track_ok(engine, "mix.insert_state", {{"track", 1}, {"slot", 0}, {"state", "AQIDBAUG"}}),
            Json({{"bytes", 6}}));
}

TEST(MixSend, AssignsRetargetsAndLevels) {
  Engine engine = insert_engine();
  EXPECT_EQ(track_ok(engine, "mix.send", {{"track", 1}, {"bus", "verb"}, {"level_db", "-6"}}),
            Json({{"bus", 50}, {"slot", 0}}));
  const tssn::SendSlot fresh = *track_with_id(engine.session(), 1).mixer.sends[0];
  EXPECT_EQ(fresh.level_db, -144.0f);
  EXPECT_TRUE(fresh.follow_main_pan);
  EXPECT_FALSE(fresh.pre_fader);
  EXPECT_EQ(track_ok(engine, "mix.send", {{"track", 1}, {"bus", "Verb"}, {"level_db", 20}}),
            Json({{"bus", 50}, {"slot", 1}}));
  EXPECT_EQ(track_with_id(engine.session(), 1).mixer.sends[1]->level_db, 12.0f);

  // Re-targeting keeps level, pan, switches and surround pan.
  track_ok(engine, "mix.send_level", {{"track", 1}, {"slot", "a"}, {"db", -6}, {"pan", 2}, {"pre_fader", true}, {"mute", 1}});
  auto session = engine.session();
  session.tracks[0].mixer.sends[0]->surround = tssn::SurroundPan{};
  engine = engine_new(std::move(session));
  track_ok(engine, "mix.send", {{"track", 1}, {"bus", "Drums"}, {"slot", "a"}});
  tssn::SendSlot expected = fresh;
  expected.target = tssn::OutputTarget::to_bus(51);
  expected.level_db = -6.0f;
  expected.pan = 1.0f;
  expected.pre_fader = true;
  expected.surround = tssn::SurroundPan{};
  EXPECT_EQ(*track_with_id(engine.session(), 1).mixer.sends[0], expected);

  EXPECT_EQ(json_text(track_ok(engine, "mix.send_level", {{"track", 1}, {"slot", 0}, {"db", -200}})),
            R"({"send":{"follow_main_pan":true,"level_db":-144.0,"mute":false,"pan":1.0,"pre_fader":true,)"
            R"("surround":{"center":100.0,"divergence":0.0,"lfe_db":-144.0,"x":0.0,"y":1.0,"z":0.0},"target":{"Bus":51}}})");
  EXPECT_EQ(track_ok(engine, "mix.send_remove", {{"track", 1}, {"slot", 0}}), Json::object());
  EXPECT_FALSE(track_with_id(engine.session(), 1).mixer.sends[0].has_value());
  EXPECT_EQ(track_ok(engine, "mix.send_remove", {{"track", 1}, {"slot", 0}}), Json::object());
  for (int i = 0; i < 10; ++i) track_ok(engine, "mix.send", {{"track", 2}, {"bus", "Verb"}});
  EXPECT_EQ(track_refusal(engine, "mix.send", {{"track", 2}, {"bus", "Verb"}}),
            "bad parameters for `mix.send`: all send slots are in use");
}

}  // namespace
}  // namespace tessaphon::engine
