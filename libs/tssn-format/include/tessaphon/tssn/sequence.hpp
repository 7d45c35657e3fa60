#pragma once
// The session document's JSON form of the MIDI library's sequence records.
#include "tessaphon/midi/sequence.hpp"

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

void write_json(JsonWriter& out, const midi::Note& note);
bool read_json(JsonReader& in, midi::Note& note);
void write_json(JsonWriter& out, const midi::CtrlKind& kind);
bool read_json(JsonReader& in, midi::CtrlKind& kind);
void write_json(JsonWriter& out, const midi::CtrlEvent& event);
bool read_json(JsonReader& in, midi::CtrlEvent& event);
void write_json(JsonWriter& out, const midi::SysExEvent& event);
bool read_json(JsonReader& in, midi::SysExEvent& event);
// "sysex" is left out when there are no system-exclusive packets.
void write_json(JsonWriter& out, const midi::Sequence& sequence);
bool read_json(JsonReader& in, midi::Sequence& sequence);

}  // namespace tessaphon::tssn
