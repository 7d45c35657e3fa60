#include "tessaphon/tssn/location.hpp"

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kKindNames[] = {"Marker", "Selection", "None"};

using Rule = JsonReader::FieldRule;

bool read_u64_opt(JsonReader& r, std::optional<std::uint64_t>& v) {
  return r.read_optional(v, [](JsonReader& rr, std::uint64_t& n) { return rr.read_u64(n); });
}

constexpr JsonReader::Field<MemoryLocation> kLocationFields[] = {
    {"id", Rule::Required, [](JsonReader& r, MemoryLocation& m) { return r.read_u64(m.id); }},
    {"number", Rule::Required, [](JsonReader& r, MemoryLocation& m) { return r.read_u32(m.number); }},
    {"name", Rule::Required, [](JsonReader& r, MemoryLocation& m) { return r.read_string(m.name); }},
    {"kind", Rule::Required, [](JsonReader& r, MemoryLocation& m) { return read_json(r, m.kind); }},
    {"start", Rule::Required, [](JsonReader& r, MemoryLocation& m) { return r.read_i64(m.start); }},
    {"end", Rule::Required, [](JsonReader& r, MemoryLocation& m) { return r.read_i64(m.end); }},
    {"comments", Rule::Default, [](JsonReader& r, MemoryLocation& m) { return r.read_string(m.comments); }},
    {"color", Rule::Default,
     [](JsonReader& r, MemoryLocation& m) {
       return r.read_optional(m.color, [](JsonReader& rr, Rgb& v) { return read_json(rr, v); });
     }},
    {"ruler", Rule::Default, [](JsonReader& r, MemoryLocation& m) { return r.read_u8(m.ruler); }},
    {"track", Rule::Default, [](JsonReader& r, MemoryLocation& m) { return read_u64_opt(r, m.track); }},
};
constexpr JsonReader::Record<MemoryLocation> kLocation{"struct MemoryLocation", "struct MemoryLocation with 10 elements",
                                                       kLocationFields};

constexpr JsonReader::Field<Group> kGroupFields[] = {
    {"id", Rule::Required, [](JsonReader& r, Group& g) { return r.read_u64(g.id); }},
    {"name", Rule::Required, [](JsonReader& r, Group& g) { return r.read_string(g.name); }},
    {"letter", Rule::Required, [](JsonReader& r, Group& g) { return r.read_char(g.letter); }},
    {"members", Rule::Required,
     [](JsonReader& r, Group& g) { return r.read_list(g.members, [](JsonReader& rr, std::uint64_t& v) { return rr.read_u64(v); }); }},
    {"edit", Rule::Required, [](JsonReader& r, Group& g) { return r.read_bool(g.edit); }},
    {"mix", Rule::Required, [](JsonReader& r, Group& g) { return r.read_bool(g.mix); }},
    {"active", Rule::Required, [](JsonReader& r, Group& g) { return r.read_bool(g.active); }},
    {"color", Rule::Required, [](JsonReader& r, Group& g) { return read_json(r, g.color); }},
    {"attributes", Rule::Default,
     [](JsonReader& r, Group& g) { return r.read_list(g.attributes, [](JsonReader& rr, std::string& s) { return rr.read_string(s); }); }},
};
constexpr JsonReader::Record<Group> kGroup{"struct Group", "struct Group with 9 elements", kGroupFields};

}  // namespace

std::string_view to_text(LocationKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

void write_json(JsonWriter& out, LocationKind kind) { out.value(to_text(kind)); }

bool read_json(JsonReader& in, LocationKind& kind) {
  std::size_t index = 0;
  if (!in.read_unit_enum(kKindNames, index)) return false;
  kind = static_cast<LocationKind>(index);
  return true;
}

void write_json(JsonWriter& out, const MemoryLocation& m) {
  out.begin_object();
  out.member_u64("id", m.id);
  out.member_u64("number", m.number);
  out.member("name", m.name);
  out.key("kind");
  write_json(out, m.kind);
  out.member_i64("start", m.start);
  out.member_i64("end", m.end);
  out.member("comments", m.comments);
  out.key("color");
  if (m.color) {
    write_json(out, *m.color);
  } else {
    out.value_null();
  }
  out.member_u64("ruler", m.ruler);
  out.key("track");
  if (m.track) {
    out.value_u64(*m.track);
  } else {
    out.value_null();
  }
  out.end_object();
}

bool read_json(JsonReader& in, MemoryLocation& m) { return in.read_record(kLocation, m); }

void write_json(JsonWriter& out, const Group& g) {
  out.begin_object();
  out.member_u64("id", g.id);
  out.member("name", g.name);
  std::string letter;
  base::append_utf8(letter, g.letter);
  out.member("letter", letter);
  out.key("members");
  out.begin_array();
  for (const std::uint64_t id : g.members) out.value_u64(id);
  out.end_array();
  out.member("edit", g.edit);
  out.member("mix", g.mix);
  out.member("active", g.active);
  out.key("color");
  write_json(out, g.color);
  out.key("attributes");
  out.begin_array();
  for (const std::string& a : g.attributes) out.value(a);
  out.end_array();
  out.end_object();
}

bool read_json(JsonReader& in, Group& g) { return in.read_record(kGroup, g); }

}  // namespace tessaphon::tssn
