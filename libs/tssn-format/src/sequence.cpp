#include "tessaphon/tssn/sequence.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kCtrlNames[] = {"Cc", "PitchBend", "ChannelPressure", "PolyPressure", "Program"};

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<midi::Note> kNoteFields[] = {
    {"pitch", Rule::Required, [](JsonReader& r, midi::Note& n) { return r.read_u8(n.pitch); }},
    {"velocity", Rule::Required, [](JsonReader& r, midi::Note& n) { return r.read_u8(n.velocity); }},
    {"release_velocity", Rule::Required, [](JsonReader& r, midi::Note& n) { return r.read_u8(n.release_velocity); }},
    {"channel", Rule::Required, [](JsonReader& r, midi::Note& n) { return r.read_u8(n.channel); }},
    {"start", Rule::Required, [](JsonReader& r, midi::Note& n) { return r.read_i64(n.start); }},
    {"length", Rule::Required, [](JsonReader& r, midi::Note& n) { return r.read_i64(n.length); }},
};
constexpr JsonReader::Record<midi::Note> kNote{"struct Note", "struct Note with 6 elements", kNoteFields};

constexpr JsonReader::Field<midi::CtrlEvent> kCtrlFields[] = {
    {"tick", Rule::Required, [](JsonReader& r, midi::CtrlEvent& e) { return r.read_i64(e.tick); }},
    {"channel", Rule::Required, [](JsonReader& r, midi::CtrlEvent& e) { return r.read_u8(e.channel); }},
    {"kind", Rule::Required, [](JsonReader& r, midi::CtrlEvent& e) { return read_json(r, e.kind); }},
    {"value", Rule::Required, [](JsonReader& r, midi::CtrlEvent& e) { return r.read_i32(e.value); }},
};
constexpr JsonReader::Record<midi::CtrlEvent> kCtrl{"struct CtrlEvent", "struct CtrlEvent with 4 elements", kCtrlFields};

constexpr JsonReader::Field<midi::SysExEvent> kSysExFields[] = {
    {"tick", Rule::Required, [](JsonReader& r, midi::SysExEvent& e) { return r.read_i64(e.tick); }},
    {"status", Rule::Required, [](JsonReader& r, midi::SysExEvent& e) { return r.read_u8(e.status); }},
    {"data", Rule::Required,
     [](JsonReader& r, midi::SysExEvent& e) {
       return r.read_list(e.data, [](JsonReader& rr, std::uint8_t& b) { return rr.read_u8(b); });
     }},
};
constexpr JsonReader::Record<midi::SysExEvent> kSysEx{"struct SysExEvent", "struct SysExEvent with 3 elements",
                                                kSysExFields};

constexpr JsonReader::Field<midi::Sequence> kSequenceFields[] = {
    {"notes", Rule::Required,
     [](JsonReader& r, midi::Sequence& s) { return r.read_list(s.notes, [](JsonReader& rr, midi::Note& n) { return read_json(rr, n); }); }},
    {"ctrls", Rule::Required,
     [](JsonReader& r, midi::Sequence& s) {
       return r.read_list(s.ctrls, [](JsonReader& rr, midi::CtrlEvent& e) { return read_json(rr, e); });
     }},
    {"sysex", Rule::Default,
     [](JsonReader& r, midi::Sequence& s) {
       return r.read_list(s.sysex, [](JsonReader& rr, midi::SysExEvent& e) { return read_json(rr, e); });
     }},
};
constexpr JsonReader::Record<midi::Sequence> kSequence{"struct Sequence", "struct Sequence with 3 elements",
                                                 kSequenceFields};

}  // namespace

void write_json(JsonWriter& out, const midi::Note& n) {
  out.begin_object();
  out.member_u64("pitch", n.pitch);
  out.member_u64("velocity", n.velocity);
  out.member_u64("release_velocity", n.release_velocity);
  out.member_u64("channel", n.channel);
  out.member_i64("start", n.start);
  out.member_i64("length", n.length);
  out.end_object();
}

bool read_json(JsonReader& in, midi::Note& n) { return in.read_record(kNote, n); }

void write_json(JsonWriter& out, const midi::CtrlKind& kind) {
  const std::string_view name = kCtrlNames[static_cast<std::size_t>(kind.kind)];
  if (kind.kind == midi::CtrlKind::Kind::Cc || kind.kind == midi::CtrlKind::Kind::PolyPressure) {
    out.begin_object();
    out.member_u64(name, kind.number);
    out.end_object();
  } else {
    out.value(name);
  }
}

bool read_json(JsonReader& in, midi::CtrlKind& kind) {
  std::size_t index = 0;
  bool in_object = false;
  if (!in.begin_enum(kCtrlNames, index, in_object)) return false;
  kind = midi::CtrlKind{static_cast<midi::CtrlKind::Kind>(index), 0};
  if (kind.kind == midi::CtrlKind::Kind::Cc || kind.kind == midi::CtrlKind::Kind::PolyPressure) {
    if (!in_object) return in.fail_unit_variant("newtype variant");
    if (!in.read_u8(kind.number)) return false;
  } else if (in_object && !in.read_unit()) {
    return false;
  }
  return in.end_enum(in_object);
}

void write_json(JsonWriter& out, const midi::CtrlEvent& e) {
  out.begin_object();
  out.member_i64("tick", e.tick);
  out.member_u64("channel", e.channel);
  out.key("kind");
  write_json(out, e.kind);
  out.member_i64("value", e.value);
  out.end_object();
}

bool read_json(JsonReader& in, midi::CtrlEvent& e) { return in.read_record(kCtrl, e); }

void write_json(JsonWriter& out, const midi::SysExEvent& e) {
  out.begin_object();
  out.member_i64("tick", e.tick);
  out.member_u64("status", e.status);
  out.key("data");
  out.begin_array();
  for (const std::uint8_t b : e.data) out.value_u64(b);
  out.end_array();
  out.end_object();
}

bool read_json(JsonReader& in, midi::SysExEvent& e) { return in.read_record(kSysEx, e); }

void write_json(JsonWriter& out, const midi::Sequence& s) {
  out.begin_object();
  out.key("notes");
  out.begin_array();
  for (const midi::Note& n : s.notes) write_json(out, n);
  out.end_array();
  out.key("ctrls");
  out.begin_array();
  for (const midi::CtrlEvent& e : s.ctrls) write_json(out, e);
  out.end_array();
  if (!s.sysex.empty()) {
    out.key("sysex");
    out.begin_array();
    for (const midi::SysExEvent& e : s.sysex) write_json(out, e);
    out.end_array();
  }
  out.end_object();
}

bool read_json(JsonReader& in, midi::Sequence& s) { return in.read_record(kSequence, s); }

}  // namespace tessaphon::tssn
