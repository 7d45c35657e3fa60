#pragma once
// The live MIDI input a track listens to, written in its mixer input route as
// "MIDI:<channel>:<port>" (channel 1..16 or "*", port a name or "*").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/routing.hpp"

namespace tessaphon::mix {

struct MidiInputSelection {
  std::optional<std::string> port;  // none: any port
  bool has_channel = false;         // false: all 16 channels
  std::uint8_t channel = 0;         // 0..15
  friend bool operator==(const MidiInputSelection&, const MidiInputSelection&) = default;
};

// Unreadable texts, and routes other than Hardware, select any port and all channels.
MidiInputSelection parse_midi_input(const tssn::OutputTarget& route);
// Only the channel index of the selection, without allocating (for the audio thread).
std::optional<std::uint8_t> midi_input_channel(const tssn::OutputTarget& route);

// The same selection as views into the route's text, for the audio thread; valid while the route lives.
struct MidiInputFilter {
  std::optional<std::string_view> port;  // none: any port
  std::optional<std::uint8_t> channel;    // none: all channels
};
MidiInputFilter midi_input_filter(const tssn::OutputTarget& route);
// "All", "All ch 5", "Synth In", "Synth In ch 10".
std::string midi_input_label(const MidiInputSelection& selection);
// The route text; none for any port on all channels.
std::optional<std::string> midi_input_text(const MidiInputSelection& selection);

}  // namespace tessaphon::mix
