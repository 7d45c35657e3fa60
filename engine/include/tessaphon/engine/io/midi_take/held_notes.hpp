#pragma once
// Closing the notes of a MIDI take that are still held: at their note-off, at the take's end, or
// when the input says every held note has ended. Under loop recording a note held across the
// loop's end becomes two notes, one up to the end and one from the loop's start.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tessaphon/tssn/sequence.hpp"

namespace tessaphon::engine {

// A held note as the take builder keeps it; positions count from the take's start.
struct HeldNote {
  std::int64_t start = 0;
  std::uint32_t pass = 0;  // the loop pass the note started in
  std::uint8_t velocity = 0;
  std::int64_t stamp = 0;  // the take's running position stamp at the start
  friend bool operator==(const HeldNote&, const HeldNote&) = default;
};

// The take's loop state, fixed for the whole take.
struct TakeLoop {
  bool loop_recording = false;
  // Whether a stamp that runs backwards counts as a wrap (only with loop recording).
  bool backwards_stamp_wraps = false;
  std::int64_t loop_length = 1;  // at least 1: the take's length
};

// Where and how the note ends.
struct NoteEnd {
  std::int64_t position = 0;
  std::uint8_t release_velocity = 64;
  std::uint32_t pass = 0;
  std::int64_t stamp = 0;
};

// Appends one note, or two when the note wrapped across the loop's end (the first part released
// with velocity 64). Lengths are at least 1; nothing can fail.
void close_held_note(const HeldNote& held, std::uint8_t pitch, std::uint8_t channel, const NoteEnd& end,
                     const TakeLoop& loop, std::vector<midi::Note>& notes);

// The key of a held note: the input device's index, the MIDI channel and the pitch.
struct HeldKey {
  std::uint8_t device = 0;
  std::uint8_t channel = 0;
  std::uint8_t pitch = 0;
  friend bool operator==(const HeldKey&, const HeldKey&) = default;
};

struct HeldKeyHash {
  std::size_t operator()(const HeldKey& key) const noexcept {
    return (std::size_t{key.device} << 16) | (std::size_t{key.channel} << 8) | key.pitch;
  }
};

using HeldNoteTable = std::unordered_map<HeldKey, HeldNote, HeldKeyHash>;

// The device filter that names every input device.
inline constexpr std::uint8_t kAllDevices = 255;

// The keys of the notes held from input device `device` (every key for `kAllDevices`), in the
// table's order.
std::vector<HeldKey> held_notes_of_device(const HeldNoteTable& table, std::uint8_t device);

}  // namespace tessaphon::engine
