#include "tessaphon/tssn/routing.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kTargetNames[] = {"None", "Main", "Bus", "Hardware"};

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<Bus> kBusFields[] = {
    {"id", Rule::Required, [](JsonReader& r, Bus& b) { return r.read_u64(b.id); }},
    {"name", Rule::Required, [](JsonReader& r, Bus& b) { return r.read_string(b.name); }},
    {"format", Rule::Required, [](JsonReader& r, Bus& b) { return read_json(r, b.format); }},
};
constexpr JsonReader::Record<Bus> kBus{"struct Bus", "struct Bus with 3 elements", kBusFields};

constexpr JsonReader::Field<OutputPath> kPathFields[] = {
    {"name", Rule::Required, [](JsonReader& r, OutputPath& p) { return r.read_string(p.name); }},
    {"first_channel", Rule::Required, [](JsonReader& r, OutputPath& p) { return r.read_u16(p.first_channel); }},
    {"format", Rule::Required, [](JsonReader& r, OutputPath& p) { return read_json(r, p.format); }},
};
constexpr JsonReader::Record<OutputPath> kPath{"struct OutputPath", "struct OutputPath with 3 elements",
                                               kPathFields};

}  // namespace

void write_json(JsonWriter& out, const OutputTarget& target) {
  switch (target.kind) {
    case OutputTarget::Kind::None:
    case OutputTarget::Kind::Main:
      out.value(kTargetNames[static_cast<std::size_t>(target.kind)]);
      return;
    case OutputTarget::Kind::Bus:
      out.begin_object();
      out.member_u64("Bus", target.bus);
      out.end_object();
      return;
    case OutputTarget::Kind::Hardware:
      out.begin_object();
      out.member("Hardware", target.hardware);
      out.end_object();
      return;
  }
}

bool read_json(JsonReader& in, OutputTarget& target) {
  std::size_t index = 0;
  bool in_object = false;
  if (!in.begin_enum(kTargetNames, index, in_object)) return false;
  target = OutputTarget{};
  target.kind = static_cast<OutputTarget::Kind>(index);
  switch (target.kind) {
    case OutputTarget::Kind::None:
    case OutputTarget::Kind::Main:
      if (in_object && !in.read_unit()) return false;
      break;
    case OutputTarget::Kind::Bus:
      if (!in_object) return in.fail_unit_variant("newtype variant");
      if (!in.read_u64(target.bus)) return false;
      break;
    case OutputTarget::Kind::Hardware:
      if (!in_object) return in.fail_unit_variant("newtype variant");
      if (!in.read_string(target.hardware)) return false;
      break;
  }
  return in.end_enum(in_object);
}

void write_json(JsonWriter& out, const Bus& bus) {
  out.begin_object();
  out.member_u64("id", bus.id);
  out.member("name", bus.name);
  out.key("format");
  write_json(out, bus.format);
  out.end_object();
}

bool read_json(JsonReader& in, Bus& bus) { return in.read_record(kBus, bus); }

void write_json(JsonWriter& out, const OutputPath& path) {
  out.begin_object();
  out.member("name", path.name);
  out.member_u64("first_channel", path.first_channel);
  out.key("format");
  write_json(out, path.format);
  out.end_object();
}

bool read_json(JsonReader& in, OutputPath& path) { return in.read_record(kPath, path); }

}  // namespace tessaphon::tssn
