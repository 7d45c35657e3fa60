#pragma once
// What an instrument track remembers of MIDI between cycles: live input events of the cycle, the
// notes it holds from clips and from live input, and note-offs due within the cycle.
#include <array>
#include <bitset>
#include <cstdint>

namespace tessaphon::mix {

// One live MIDI message of the cycle, 8 bytes.
struct LiveMidiEvent {
  std::uint32_t offset = 0;  // sample offset within the cycle
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint8_t port = 0;
};
static_assert(sizeof(LiveMidiEvent) == 8);

inline constexpr std::size_t kMaxPendingNoteOffs = 16;

struct MidiTracker {
  std::bitset<128> live_notes;  // notes held by live input
  std::bitset<128> clip_notes;  // notes held by clip playback
  std::bitset<128> default_controllers_due;
  bool live_activity = false;
  std::array<std::uint8_t, kMaxPendingNoteOffs> pending_note_offs{};
  std::size_t pending_count = 0;
};

MidiTracker new_midi_tracker();

}  // namespace tessaphon::mix
