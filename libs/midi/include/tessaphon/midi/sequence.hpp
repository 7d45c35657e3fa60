#pragma once
// The MIDI content of one MIDI clip. Ticks count 960 per quarter note from the start of the clip
// that holds the sequence. The records accept out-of-range values; whoever encodes them clamps.
#include <cstdint>
#include <vector>

namespace tessaphon::midi {

struct Note {
  std::uint8_t pitch = 0;
  std::uint8_t velocity = 0;
  std::uint8_t release_velocity = 0;  // 64 when the source had no note-off velocity
  std::uint8_t channel = 0;
  std::int64_t start = 0;
  std::int64_t length = 0;
  friend bool operator==(const Note&, const Note&) = default;
};

// Which message a controller event is; Cc and PolyPressure carry the controller or key number.
struct CtrlKind {
  enum class Kind : std::uint8_t { Cc, PitchBend, ChannelPressure, PolyPressure, Program };
  Kind kind = Kind::Cc;
  std::uint8_t number = 0;
  // The number only counts for the kinds that carry one.
  std::uint8_t carried_number() const {
    return kind == Kind::Cc || kind == Kind::PolyPressure ? number : 0;
  }
  friend bool operator==(const CtrlKind& a, const CtrlKind& b) {
    return a.kind == b.kind && a.carried_number() == b.carried_number();
  }
};

struct CtrlEvent {
  std::int64_t tick = 0;
  std::uint8_t channel = 0;
  CtrlKind kind;
  std::int32_t value = 0;  // pitch bend centred on 0: -8192 .. 8191
  friend bool operator==(const CtrlEvent&, const CtrlEvent&) = default;
};

struct SysExEvent {
  std::int64_t tick = 0;
  std::uint8_t status = 0xF0;  // F0 opens a message, F7 continues or escapes
  std::vector<std::uint8_t> data;
  friend bool operator==(const SysExEvent&, const SysExEvent&) = default;
};

struct Sequence {
  std::vector<Note> notes;
  std::vector<CtrlEvent> ctrls;
  std::vector<SysExEvent> sysex;
  friend bool operator==(const Sequence&, const Sequence&) = default;
};

// The one canonical order, which every producer leaves a sequence in and consumers may rely on:
// notes by start, pitch, channel, length, velocity; controller and SysEx events by tick; stable.
void sequence_sort_events(Sequence& sequence);

// Drops notes that repeat another's start, pitch and channel (the longest stays) and controller
// events that repeat another's channel, kind and number at one tick (the later value wins, at the
// earlier place); leaves the canonical order and returns how many events went.
std::size_t sequence_remove_duplicates(Sequence& sequence);

// The latest tick the sequence reaches (a note's end saturates); 0 for an empty sequence.
std::int64_t sequence_end_tick(const Sequence& sequence);

}  // namespace tessaphon::midi
