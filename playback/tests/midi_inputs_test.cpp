#include "tessaphon/playback/midi_inputs.hpp"

#include <gtest/gtest.h>

#include "tessaphon/log/capture.hpp"
#include "tessaphon/midi_in/testing/fake_backend.hpp"

namespace tessaphon::playback {
namespace {

using midi_in::PortAddress;
using midi_in::testing::FakeBackend;

TEST(MidiPortName, CleansFullNames) {
  struct Case {
    const char* full;
    const char* shown;
  };
  const Case cases[] = {
      {"Keys:Keys MIDI 1 20:0", "Keys MIDI 1"},
      {"Synth:out 24:0", "Synth:out"},               // the port does not repeat the client
      {"Box:Port 14:x", "Box:Port 14:x"},             // not all digits: nothing is cut
      {"Box:Box port 14:x", "Box port 14:x"},
      {"  Pad:Pad A 32:1  ", "Pad A"},
      {"", "MIDI input"},
      {"   ", "MIDI input"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_midi_port_name(c.full), c.shown) << c.full;
}

std::vector<MidiPortRecord> records(std::vector<std::pair<PortAddress, std::string>> ports) {
  std::vector<MidiPortRecord> out;
  for (auto& [a, full] : ports) out.push_back({midi_port_key(a, full), full});
  return out;
}

TEST(MidiPortName, GivesStableUniqueNames) {
  std::vector<MidiPortName> names;
  const auto through0 = std::pair{PortAddress{14, 0}, std::string("Midi Through:Midi Through Port-0 14:0")};
  const auto through1 = std::pair{PortAddress{14, 1}, std::string("Midi Through:Midi Through Port-1 14:1")};
  EXPECT_EQ(name_midi_ports(names, records({through0})), (std::vector<std::string>{"Midi Through"}));
  // The first keeps the plain name it was given; the newcomer is numbered.
  EXPECT_EQ(name_midi_ports(names, records({through0, through1})),
            (std::vector<std::string>{"Midi Through", "Midi Through 1"}));
  std::vector<MidiPortName> fresh;
  EXPECT_EQ(name_midi_ports(fresh, records({through0, through1})),
            (std::vector<std::string>{"Midi Through 0", "Midi Through 1"}));
  std::vector<MidiPortName> keys;
  const auto key = [](int client) {
    return std::pair{PortAddress{client, 0}, "Keys:Keys MIDI 1 " + std::to_string(client) + ":0"};
  };
  EXPECT_EQ(name_midi_ports(keys, records({key(20), key(24), key(28)})),
            (std::vector<std::string>{"Keys MIDI 1", "Keys MIDI 1 (2)", "Keys MIDI 1 (3)"}));
}

class MidiInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_.ports = {{{20, 0}, "Keys:Keys MIDI 1 20:0", false}, {{24, 0}, "Pads:Pads 24:0", false}};
  }
  FakeBackend backend_;
};

TEST_F(MidiInputsTest, ConnectsEveryPortNotSwitchedOff) {
  MidiInputs inputs({"Pads"}, backend_);
  EXPECT_EQ(inputs.inputs(), (std::vector<MidiInputEntry>{{"Keys MIDI 1", true, true}, {"Pads", false, false}}));
  EXPECT_EQ(backend_.open_connections(), 1u);
  EXPECT_EQ(inputs.shared()->connected_count.load(), 1u);
  EXPECT_FALSE(inputs.refresh());  // nothing changed
  backend_.send({20, 0}, {0x90, 60, 100});
  const auto event = inputs.shared()->input_queue.take();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->word, 0x00903C64u);
}

TEST_F(MidiInputsTest, TakesEventsOnlyFromTheSubscribedSource) {
  MidiInputs inputs({}, backend_);
  backend_.write_to_connection(0, {99, 0}, {0x90, 60, 100});  // someone else writes to our port
  EXPECT_FALSE(inputs.shared()->input_queue.take().has_value());
  backend_.write_to_connection(0, {20, 0}, {0x90, 60, 100});
  EXPECT_TRUE(inputs.shared()->input_queue.take().has_value());
}

TEST_F(MidiInputsTest, SwitchingOffClosesAtOnceAndSwitchingOnReconnects) {
  MidiInputs inputs({}, backend_);
  EXPECT_TRUE(inputs.set_enabled("Keys MIDI 1", false));
  EXPECT_EQ(inputs.inputs()[0], (MidiInputEntry{"Keys MIDI 1", false, false}));
  EXPECT_EQ(inputs.disabled(), std::vector<std::string>{"Keys MIDI 1"});
  EXPECT_EQ(backend_.open_connections(), 1u);
  EXPECT_NE(inputs.shared()->reset_mask.load() & 1u, 0u);  // its source is marked for release
  backend_.send({20, 0}, {0x90, 60, 100});
  EXPECT_FALSE(inputs.shared()->input_queue.take().has_value());
  EXPECT_TRUE(inputs.set_enabled("Keys MIDI 1", true));
  EXPECT_EQ(inputs.inputs()[0], (MidiInputEntry{"Keys MIDI 1", true, true}));
  EXPECT_TRUE(inputs.disabled().empty());
}

TEST_F(MidiInputsTest, AnUnpluggedDeviceIsClosedAndMarked) {
  MidiInputs inputs({}, backend_);
  inputs.shared()->reset_mask.store(0);
  backend_.ports.erase(backend_.ports.begin());
  EXPECT_TRUE(inputs.refresh());
  EXPECT_EQ(inputs.inputs(), (std::vector<MidiInputEntry>{{"Pads", true, true}}));
  EXPECT_EQ(backend_.open_connections(), 1u);
  EXPECT_EQ(inputs.shared()->reset_mask.load(), 1u);
  EXPECT_EQ(inputs.shared()->connected_count.load(), 1u);
}

TEST_F(MidiInputsTest, APortThatRefusesStaysListedAndIsTriedAgain) {
  log::CaptureLogger* logger = log::capture_logger();
  backend_.ports[1].refuse_connect = true;
  MidiInputs inputs({}, backend_);
  EXPECT_EQ(inputs.inputs()[1], (MidiInputEntry{"Pads", true, false}));
  bool warned = false;
  for (const auto& r : logger->records()) warned |= r.message == "MIDI input Pads: port busy";
  EXPECT_TRUE(warned);
  backend_.ports[1].refuse_connect = false;
  EXPECT_TRUE(inputs.refresh());
  EXPECT_EQ(inputs.inputs()[1], (MidiInputEntry{"Pads", true, true}));
}

TEST_F(MidiInputsTest, WithoutMidiTheErrorIsKeptAndLoggedOnce) {
  log::CaptureLogger* logger = log::capture_logger();
  backend_.fail_clients = true;
  MidiInputs inputs({}, backend_);
  EXPECT_TRUE(inputs.inputs().empty());
  EXPECT_EQ(inputs.last_error(), "MIDI is not available: MIDI support could not be initialized");
  inputs.refresh();
  int warnings = 0;
  for (const auto& r : logger->records())
    warnings += r.message == "MIDI input: MIDI is not available: MIDI support could not be initialized";
  EXPECT_EQ(warnings, 1);
  backend_.fail_clients = false;
  EXPECT_TRUE(inputs.refresh());
  EXPECT_FALSE(inputs.last_error().has_value());
  EXPECT_EQ(inputs.inputs().size(), 2u);
}

TEST_F(MidiInputsTest, AnUnnamedPortIsCalledMidiInput) {
  backend_.ports.push_back({{30, 0}, std::nullopt, false});
  MidiInputs inputs({}, backend_);
  EXPECT_EQ(inputs.inputs()[2].name, "MIDI input");
}

}  // namespace
}  // namespace tessaphon::playback
