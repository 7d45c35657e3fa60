#include "tessaphon/tssn/auto_names.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<AutoName> kFields[] = {
    {"name", Rule::Required, [](JsonReader& r, AutoName& a) { return r.read_string(a.name); }},
    {"number", Rule::Required, [](JsonReader& r, AutoName& a) { return r.read_u64(a.number); }},
    {"zeros", Rule::Required, [](JsonReader& r, AutoName& a) { return r.read_count(a.zeros); }},
    {"suffix", Rule::Required, [](JsonReader& r, AutoName& a) { return r.read_string(a.suffix); }},
    {"id", Rule::Default, [](JsonReader& r, AutoName& a) { return r.read_u64(a.id); }},
};
constexpr JsonReader::Record<AutoName> kAutoName{"struct AutoName",
                                                 "struct AutoName with 5 elements", kFields};

}  // namespace

void write_json(JsonWriter& out, const AutoName& a) {
  out.begin_object();
  out.member("name", a.name);
  out.member_u64("number", a.number);
  out.member_u64("zeros", a.zeros);
  out.member("suffix", a.suffix);
  out.member_u64("id", a.id);
  out.end_object();
}

bool read_json(JsonReader& in, AutoName& a) {
  return in.read_record(kAutoName, a);
}

}  // namespace tessaphon::tssn
