// Buses and hardware outputs edited through the command entry.
#include "tessaphon/engine/cmd/setup_more/setup_io.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::event_ok;
using testing::expect_refusals_change_nothing;
using Target = tssn::OutputTarget;

struct IoRefusal {
  const char* command;
  Json params;
  std::string text;
};

std::vector<std::string> bus_names(const tssn::Session& session) {
  std::vector<std::string> names;
  for (const auto& bus : session.busses) names.push_back(bus.name);
  return names;
}

std::vector<std::string> output_names(const tssn::Session& session) {
  std::vector<std::string> names;
  for (const auto& out : session.outputs) names.push_back(out.name);
  return names;
}

// Buses FX and Verb, outputs "Out 1-2" and "Out 3-4".
tssn::Session io_session() {
  tssn::Session session = tssn::new_session();
  tssn::ensure_bus(session, "FX", {tssn::ChannelVariant::Stereo}).value();
  tssn::ensure_bus(session, "Verb", {tssn::ChannelVariant::Stereo}).value();
  session.outputs.push_back({"Out 3-4", 2, {tssn::ChannelVariant::Stereo}});
  return session;
}

Engine io_engine() { return engine_new(io_session()); }

tssn::SendSlot send_to(std::uint64_t bus) {
  tssn::SendSlot slot;
  slot.target = Target::to_bus(bus);
  return slot;
}

TEST(IoSetup, ListingChangesNothing) {
  Engine engine = io_engine();
  const auto revision = engine.revision();
  const auto listing = event_ok(engine, "setup.io");
  EXPECT_EQ(listing["busses"].size(), 2u);
  EXPECT_EQ(listing["busses"][0]["name"], "FX");
  EXPECT_EQ(listing["outputs"][1], Json({{"first_channel", 2}, {"format", "Stereo"}, {"name", "Out 3-4"}}));
  EXPECT_EQ(event_ok(engine, "setup.io", {{"action", 4}, {"name", "X"}}), listing);
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_TRUE(engine.undo_stack.empty());
}

TEST(IoSetup, RefusalsComeInOrderAndChangeNothing) {
  const std::string head = "bad parameters for `setup.io`: ";
  const IoRefusal cases[] = {
      {"setup.io", {{"action", "explode"}}, head + "`name` required"},
      {"setup.io", {{"action", "create_bus"}, {"name", "   "}}, head + "`name` required"},
      {"setup.io", {{"action", "explode"}, {"name", "X"}}, head + "unknown action `explode`"},
      {"setup.io", {{"action", "explode"}, {"name", "X"}, {"format", "Hexaphonic"}},
       head + "unknown format `Hexaphonic`"},
      {"setup.io", {{"action", "create_bus"}, {"name", "B"}, {"format", "Hexaphonic"}},
       head + "unknown format `Hexaphonic`"},
      {"setup.io", {{"action", "create_bus"}, {"name", " fx "}}, head + "a bus named `fx` exists"},
      {"setup.io", {{"action", "rename_bus"}, {"name", "FX"}}, head + "`new_name` required"},
      {"setup.io", {{"action", "rename_bus"}, {"name", "FX"}, {"new_name", "Fx"}}, head + "a bus named `Fx` exists"},
      {"setup.io", {{"action", "rename_bus"}, {"name", "Drums"}, {"new_name", "Kit"}}, head + "no bus `Drums`"},
      {"setup.io", {{"action", "delete_bus"}, {"name", "Drums"}}, head + "no bus `Drums`"},
      {"setup.io", {{"action", "create_output"}, {"name", "OUT 3-4"}}, head + "an output named `OUT 3-4` exists"},
      {"setup.io", {{"action", "rename_output"}, {"name", "Out 9"}}, head + "`new_name` required"},
      {"setup.io", {{"action", "rename_output"}, {"name", "Out 9"}, {"new_name", "A"}}, head + "no output `Out 9`"},
      {"setup.io", {{"action", "delete_output"}, {"name", "Out 9"}}, head + "no output `Out 9`"},
  };
  expect_refusals_change_nothing(cases, io_engine);
}

TEST(IoSetup, CreatedAndRenamedBusesKeepTheirIdsAsOneUndoStepEach) {
  Engine engine = io_engine();
  const auto first_id = engine.session().busses[0].id;
  const auto created = event_ok(engine, "setup.io", {{"action", "create_bus"}, {"name", " Drums "}, {"format", "Mono"}});
  EXPECT_EQ(created["busses"][2]["name"], "Drums");
  EXPECT_EQ(created["busses"][2]["format"], "Mono");
  event_ok(engine, "setup.io", {{"action", "rename_bus"}, {"name", "fx"}, {"new_name", "Echo"}});
  EXPECT_EQ(bus_names(engine.session()), (std::vector<std::string>{"Echo", "Verb", "Drums"}));
  EXPECT_EQ(engine.session().busses[0].id, first_id);
  ASSERT_EQ(engine.undo_stack.size(), 2u);
  EXPECT_EQ(engine.undo_stack.back().title, "I/O...");
}

TEST(IoSetup, DeletingABusCutsTheTracksThatUseItAndKeepsOtherSendSlots) {
  tssn::Session session = io_session();
  const auto fx = session.busses[0].id;
  const auto verb = session.busses[1].id;
  const auto lead = add_test_track(session, tssn::TrackKind::Audio, "Lead");
  const auto back = add_test_track(session, tssn::TrackKind::Aux, "Back");
  tssn::find_track(session.tracks, lead)->mixer.output = Target::to_bus(fx);
  auto& sends = tssn::find_track(session.tracks, back)->mixer.sends;
  sends.resize(3);
  sends[0] = send_to(verb);
  sends[1] = send_to(fx);
  sends[2] = send_to(verb);
  tssn::find_track(session.tracks, back)->mixer.input = Target::to_bus(fx);
  Engine engine = engine_new(std::move(session));
  event_ok(engine, "setup.io", {{"action", "delete_bus"}, {"name", "FX"}});
  EXPECT_EQ(bus_names(engine.session()), (std::vector<std::string>{"Verb"}));
  const auto& lead_mixer = tssn::find_track(engine.session().tracks, lead)->mixer;
  const auto& back_mixer = tssn::find_track(engine.session().tracks, back)->mixer;
  EXPECT_EQ(lead_mixer.output, Target::none());
  EXPECT_EQ(back_mixer.input, Target::none());
  ASSERT_EQ(back_mixer.sends.size(), 3u);
  EXPECT_EQ(back_mixer.sends[0]->target, Target::to_bus(verb));
  EXPECT_FALSE(back_mixer.sends[1].has_value());
  EXPECT_EQ(back_mixer.sends[2]->target, Target::to_bus(verb));
}

TEST(IoSetup, OutputsClampTheirFirstChannelAndRenamesFollowExactReferences) {
  struct Case {
    Json channel;
    int stored;
  };
  for (const auto& c : {Case{2.5, 3}, Case{5000, 1023}, Case{-2, 0}, Case{"7", 0}}) {
    SCOPED_TRACE(c.channel.dump());
    Engine engine = engine_new(tssn::new_session());
    const auto made = event_ok(engine, "setup.io", {{"action", "create_output"}, {"name", "Out 3-4"}, {"first_channel", c.channel}});
    EXPECT_EQ(made["outputs"][1]["first_channel"], c.stored);
  }
  tssn::Session session = io_session();
  const auto exact = add_test_track(session, tssn::TrackKind::Audio, "Exact");
  const auto other_case = add_test_track(session, tssn::TrackKind::Audio, "Other");
  tssn::find_track(session.tracks, exact)->mixer.output = Target::to_hardware("Out 3-4");
  tssn::find_track(session.tracks, other_case)->mixer.output = Target::to_hardware("out 3-4");
  Engine engine = engine_new(std::move(session));
  event_ok(engine, "setup.io", {{"action", "rename_output"}, {"name", "OUT 3-4"}, {"new_name", "Main B"}});
  EXPECT_EQ(output_names(engine.session()), (std::vector<std::string>{"Out 1-2", "Main B"}));
  EXPECT_EQ(tssn::find_track(engine.session().tracks, exact)->mixer.output, Target::to_hardware("Main B"));
  EXPECT_EQ(tssn::find_track(engine.session().tracks, other_case)->mixer.output, Target::to_hardware("out 3-4"));
  // Deleting removes every output of the name in any case and leaves track references alone.
  event_ok(engine, "setup.io", {{"action", "create_output"}, {"name", "main b2"}});
  event_ok(engine, "setup.io", {{"action", "rename_output"}, {"name", "main b2"}, {"new_name", "MAIN B"}});
  event_ok(engine, "setup.io", {{"action", "delete_output"}, {"name", "main b"}});
  EXPECT_EQ(output_names(engine.session()), (std::vector<std::string>{"Out 1-2"}));
  EXPECT_EQ(tssn::find_track(engine.session().tracks, exact)->mixer.output, Target::to_hardware("Main B"));
}

}  // namespace
}  // namespace tessaphon::engine
