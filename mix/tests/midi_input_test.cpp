#include <gtest/gtest.h>

#include "tessaphon/mix/midi_input.hpp"

namespace tessaphon::mix {
namespace {

TEST(MidiInput, RouteTextsTable) {
  struct Case {
    const char* text;
    const char* label;
    const char* written;  // nullptr: none
  };
  const Case cases[] = {
      {"MIDI:*:*", "All", nullptr},
      {"MIDI::", "All", nullptr},
      {"MIDI:10:Synth In", "Synth In ch 10", "MIDI:10:Synth In"},
      {"MIDI:17:Port", "Port", "MIDI:*:Port"},
      {"MIDI:0:Port", "Port", "MIDI:*:Port"},
      {"MIDI:+3:Port", "Port ch 3", "MIDI:3:Port"},
      {"MIDI:07:Port", "Port ch 7", "MIDI:7:Port"},
      {"MIDI:5:*", "All ch 5", "MIDI:5:*"},
      {"MIDI:3", "All", nullptr},
      {"midi:3:Port", "All", nullptr},
      {"MIDI:1:USB:Port 2", "USB:Port 2 ch 1", "MIDI:1:USB:Port 2"},
      {"MIDI:300:Port", "Port", "MIDI:*:Port"},
  };
  for (const auto& c : cases) {
    const auto selection = parse_midi_input(tssn::OutputTarget::to_hardware(c.text));
    EXPECT_EQ(midi_input_label(selection), c.label) << c.text;
    const auto text = midi_input_text(selection);
    EXPECT_EQ(text.has_value(), c.written != nullptr) << c.text;
    if (text && c.written) {
      EXPECT_EQ(*text, c.written) << c.text;
      EXPECT_EQ(parse_midi_input(tssn::OutputTarget::to_hardware(*text)), selection) << c.text;
    }
  }
  EXPECT_EQ(midi_input_label(parse_midi_input(tssn::OutputTarget::to_bus(3))), "All");
}

}  // namespace
}  // namespace tessaphon::mix
