#pragma once
// What an instrument track remembers of MIDI between cycles, so that its clips and the live player
// never leave a note hanging or cut each other off: the live sources and the notes they hold, the
// latest live controllers (to send again after an input change), clip note-offs that wait while the
// player holds the same note, and which default controllers are due to be restored. Every table
// has a fixed size, so nothing here allocates on the audio thread.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace tessaphon::mix {

// One live MIDI message of the cycle, 8 bytes.
struct LiveMidiEvent {
  std::uint32_t offset = 0;  // sample offset within the cycle
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint8_t port = 0;  // index into the cycle's MIDI port list
};
static_assert(sizeof(LiveMidiEvent) == 8);

// One MIDI input port as the live events' port index names it. A port whose marker is not 0 has
// no name a track's input selection can match.
struct MidiInputPort {
  std::string name;
  std::uint32_t marker = 0;
};

inline constexpr std::size_t kChaseEntries = 64;
inline constexpr std::size_t kMaxPendingNoteOffs = 16;
inline constexpr std::size_t kLiveSources = 16;
inline constexpr std::uint64_t kNoRelease = ~std::uint64_t{0};
inline constexpr std::uint8_t kConsumedNote = 255;
// Bits of `MidiTracker::reset_pending`.
inline constexpr std::uint8_t kResetVolume = 1;
inline constexpr std::uint8_t kResetPan = 2;

// The latest controller, program, pressure or pitch bend a live port sent; status 0 marks a free entry.
struct ChaseEntry {
  std::uint8_t port = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint64_t sequence = 0;
};

// A clip note-off held back because the live player holds the note.
struct PendingNoteOff {
  std::uint64_t clip_offset = 0;
  std::uint8_t note = 0;                    // kConsumedNote once sent
  std::uint64_t live_release = kNoRelease;  // when the player let go within the cycle
};

// The notes one (port, channel) pair plays; a merged source stands for several pairs once all
// sources are taken.
struct LiveSource {
  std::bitset<128> held;
  std::bitset<128> sustained;
  std::uint64_t port_mask = 0;  // bit min(port, 63)
  std::uint16_t channel_mask = 0;
  std::uint8_t port = 0;
  std::uint8_t channel = 0;
  bool in_use = false;
  bool merged = false;
  bool sustain_down = false;
};

// Where the last live channel volume or pan came from.
struct ControllerRecord {
  bool present = false;
  std::uint8_t port = 0;
  std::uint8_t channel = 0;
};

struct MidiTracker {
  std::array<ChaseEntry, kChaseEntries> chase{};
  std::array<PendingNoteOff, kMaxPendingNoteOffs> pending{};
  std::bitset<128> clip_notes;  // notes sounding from clip playback, rebuilt every cycle
  std::uint64_t sequence = 0;
  std::uint64_t evicted_ports = 0;
  std::size_t pending_count = 0;
  std::array<LiveSource, kLiveSources> sources{};
  std::uint16_t evicted_channels = 0;
  std::uint8_t reset_pending = 0;  // kResetVolume | kResetPan
  ControllerRecord volume;
  ControllerRecord pan;
  bool live_activity = false;  // a live controller reached the instrument since the last release
};

MidiTracker new_midi_tracker();

}  // namespace tessaphon::mix
