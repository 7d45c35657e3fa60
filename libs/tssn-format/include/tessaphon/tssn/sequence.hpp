#pragma once
#include <cstdint>
#include <vector>

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// Ticks count 960 per quarter note from the start of the clip that holds the sequence.
struct Note {
  std::uint8_t pitch = 0;
  std::uint8_t velocity = 0;
  std::uint8_t release_velocity = 0;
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
  friend bool operator==(const CtrlKind& a, const CtrlKind& b) {
    const bool carries = a.kind == Kind::Cc || a.kind == Kind::PolyPressure;
    return a.kind == b.kind && (!carries || a.number == b.number);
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

void write_json(JsonWriter& out, const Note& note);
bool read_json(JsonReader& in, Note& note);
void write_json(JsonWriter& out, const CtrlKind& kind);
bool read_json(JsonReader& in, CtrlKind& kind);
void write_json(JsonWriter& out, const CtrlEvent& event);
bool read_json(JsonReader& in, CtrlEvent& event);
void write_json(JsonWriter& out, const SysExEvent& event);
bool read_json(JsonReader& in, SysExEvent& event);
// "sysex" is left out when there are no system-exclusive packets.
void write_json(JsonWriter& out, const Sequence& sequence);
bool read_json(JsonReader& in, Sequence& sequence);

}  // namespace tessaphon::tssn
