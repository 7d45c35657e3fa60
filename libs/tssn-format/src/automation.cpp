#include "tessaphon/tssn/automation.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kParamNames[] = {"Volume", "Pan", "Mute", "SendLevel", "SendPan", "SendMute", "Plugin"};

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<AutoParam> kPluginFields[] = {
    {"slot", Rule::Required, [](JsonReader& r, AutoParam& p) { return r.read_u8(p.index); }},
    {"param", Rule::Required, [](JsonReader& r, AutoParam& p) { return r.read_string(p.param); }},
};
constexpr JsonReader::Record<AutoParam> kPluginBody{"struct variant AutoParam::Plugin",
                                                    "struct variant AutoParam::Plugin with 2 elements", kPluginFields};

constexpr JsonReader::Field<AutomationPoint> kPointFields[] = {
    {"at", Rule::Required, [](JsonReader& r, AutomationPoint& p) { return r.read_i64(p.at); }},
    {"value", Rule::Required, [](JsonReader& r, AutomationPoint& p) { return r.read_f32(p.value); }},
};
constexpr JsonReader::Record<AutomationPoint> kPoint{"struct AutomationPoint",
                                                     "struct AutomationPoint with 2 elements", kPointFields};

constexpr JsonReader::Field<AutomationLane> kLaneFields[] = {
    {"param", Rule::Required, [](JsonReader& r, AutomationLane& l) { return read_json(r, l.param); }},
    {"points", Rule::Required,
     [](JsonReader& r, AutomationLane& l) {
       return r.read_list(l.points, [](JsonReader& rr, AutomationPoint& p) { return read_json(rr, p); });
     }},
    {"enabled", Rule::Default, [](JsonReader& r, AutomationLane& l) { return r.read_bool(l.enabled); }},
};
constexpr JsonReader::Record<AutomationLane> kLane{"struct AutomationLane", "struct AutomationLane with 3 elements",
                                                   kLaneFields};

}  // namespace

void write_json(JsonWriter& out, const AutoParam& p) {
  const std::string_view name = kParamNames[static_cast<std::size_t>(p.kind)];
  switch (p.kind) {
    case AutoParam::Kind::Volume:
    case AutoParam::Kind::Mute:
      out.value(name);
      return;
    case AutoParam::Kind::Plugin:
      out.begin_object();
      out.key(name);
      out.begin_object();
      out.member_u64("slot", p.index);
      out.member("param", p.param);
      out.end_object();
      out.end_object();
      return;
    default:
      out.begin_object();
      out.member_u64(name, p.index);
      out.end_object();
      return;
  }
}

bool read_json(JsonReader& in, AutoParam& p) {
  std::size_t index = 0;
  bool in_object = false;
  if (!in.begin_enum(kParamNames, index, in_object)) return false;
  p = AutoParam{static_cast<AutoParam::Kind>(index), 0, {}};
  switch (p.kind) {
    case AutoParam::Kind::Volume:
    case AutoParam::Kind::Mute:
      if (in_object && !in.read_unit()) return false;
      break;
    case AutoParam::Kind::Plugin:
      if (!in_object) return in.fail_unit_variant("struct variant");
      if (!in.read_record(kPluginBody, p)) return false;
      break;
    default:
      if (!in_object) return in.fail_unit_variant("newtype variant");
      if (!in.read_u8(p.index)) return false;
      break;
  }
  return in.end_enum(in_object);
}

void write_json(JsonWriter& out, const AutomationPoint& p) {
  out.begin_object();
  out.member_i64("at", p.at);
  out.member_f32("value", p.value);
  out.end_object();
}

bool read_json(JsonReader& in, AutomationPoint& p) { return in.read_record(kPoint, p); }

void write_json(JsonWriter& out, const AutomationLane& l) {
  out.begin_object();
  out.key("param");
  write_json(out, l.param);
  out.key("points");
  out.begin_array();
  for (const AutomationPoint& p : l.points) write_json(out, p);
  out.end_array();
  out.member("enabled", l.enabled);
  out.end_object();
}

bool read_json(JsonReader& in, AutomationLane& l) { return in.read_record(kLane, l); }

}  // namespace tessaphon::tssn
