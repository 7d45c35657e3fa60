#include "tessaphon/engine/io/import_plan.hpp"

#include <fmt/core.h>

#include "tessaphon/tssn/json_reader.hpp"

namespace tessaphon::engine {
namespace {

using tssn::JsonReader;
using Rule = JsonReader::FieldRule;

bool read_rational(JsonReader& in, Rational& out) {
  constexpr std::string_view kExpecting = "tuple struct Rational with 2 elements";
  if (!in.begin_list(kExpecting)) return false;
  bool more = false;
  if (!in.next_element(more)) return false;
  if (!more) return in.fail_short_array(0, kExpecting);
  if (!in.read_i64(out.numerator)) return false;
  if (!in.next_element(more)) return false;
  if (!more) return in.fail_short_array(1, kExpecting);
  if (!in.read_i64(out.denominator)) return false;
  if (!in.end_fixed_array()) return false;
  in.leave();
  return true;
}

constexpr JsonReader::Field<TimecodeRate> kRateFields[] = {
    {"rate", Rule::Required, [](JsonReader& r, TimecodeRate& v) { return read_rational(r, v.rate); }},
    {"drop", Rule::Required, [](JsonReader& r, TimecodeRate& v) { return r.read_bool(v.drop); }},
};
constexpr JsonReader::Record<TimecodeRate> kRate{"struct TimecodeRate", "struct TimecodeRate with 2 elements",
                                                 kRateFields};

constexpr JsonReader::Field<Media> kMediaFields[] = {
    {"key", Rule::Required, [](JsonReader& r, Media& v) { return r.read_string(v.key); }},
    {"name", Rule::Required, [](JsonReader& r, Media& v) { return r.read_string(v.name); }},
    {"path", Rule::Required, [](JsonReader& r, Media& v) { return r.read_string(v.path); }},
    {"channels", Rule::Required, [](JsonReader& r, Media& v) { return r.read_u16(v.channels); }},
    {"frames", Rule::Required, [](JsonReader& r, Media& v) { return r.read_u64(v.frames); }},
    {"sample_rate", Rule::Required, [](JsonReader& r, Media& v) { return r.read_u32(v.sample_rate); }},
};
constexpr JsonReader::Record<Media> kMedia{"struct Media", "struct Media with 6 elements", kMediaFields};

constexpr JsonReader::Field<ImportClip> kClipFields[] = {
    {"name", Rule::Required, [](JsonReader& r, ImportClip& v) { return r.read_string(v.name); }},
    {"source", Rule::Required, [](JsonReader& r, ImportClip& v) { return r.read_string(v.source); }},
    {"start", Rule::Required, [](JsonReader& r, ImportClip& v) { return read_rational(r, v.start); }},
    {"end", Rule::Required, [](JsonReader& r, ImportClip& v) { return read_rational(r, v.end); }},
    {"offset", Rule::Required, [](JsonReader& r, ImportClip& v) { return read_rational(r, v.offset); }},
};
constexpr JsonReader::Record<ImportClip> kClip{"struct ImportClip", "struct ImportClip with 5 elements", kClipFields};

bool read_clip(JsonReader& r, ImportClip& v) { return r.read_record(kClip, v); }

constexpr JsonReader::Field<ImportTrack> kTrackFields[] = {
    {"name", Rule::Required, [](JsonReader& r, ImportTrack& v) { return r.read_string(v.name); }},
    {"channels", Rule::Required, [](JsonReader& r, ImportTrack& v) { return r.read_u16(v.channels); }},
    {"clips", Rule::Required, [](JsonReader& r, ImportTrack& v) { return r.read_list(v.clips, read_clip); }},
};
constexpr JsonReader::Record<ImportTrack> kTrack{"struct ImportTrack", "struct ImportTrack with 3 elements",
                                                 kTrackFields};

bool read_media(JsonReader& r, Media& v) { return r.read_record(kMedia, v); }
bool read_track(JsonReader& r, ImportTrack& v) { return r.read_record(kTrack, v); }
bool read_text(JsonReader& r, std::string& v) { return r.read_string(v); }
bool read_rate(JsonReader& r, TimecodeRate& v) { return r.read_record(kRate, v); }

constexpr JsonReader::Field<Plan> kPlanFields[] = {
    {"schema_version", Rule::Required, [](JsonReader& r, Plan& v) { return r.read_u32(v.schema_version); }},
    {"name", Rule::Required, [](JsonReader& r, Plan& v) { return r.read_string(v.name); }},
    {"sample_rate", Rule::Required, [](JsonReader& r, Plan& v) { return r.read_u32(v.sample_rate); }},
    {"timecode_start", Rule::Required, [](JsonReader& r, Plan& v) { return read_rational(r, v.timecode_start); }},
    {"frame_rate", Rule::Optional, [](JsonReader& r, Plan& v) { return r.read_optional(v.frame_rate, read_rate); }},
    {"sources", Rule::Required, [](JsonReader& r, Plan& v) { return r.read_list(v.sources, read_media); }},
    {"tracks", Rule::Required, [](JsonReader& r, Plan& v) { return r.read_list(v.tracks, read_track); }},
    {"warnings", Rule::Required, [](JsonReader& r, Plan& v) { return r.read_list(v.warnings, read_text); }},
};
constexpr JsonReader::Record<Plan> kPlan{"struct Plan", "struct Plan with 8 elements", kPlanFields};

// The value goes through its one text form, so the reader sees exactly what a client sent.
template <class T, class Read>
std::expected<T, std::string> read_plan_value(const Json& value, Read&& read) {
  const std::string text = json_text(value);
  JsonReader reader(text);
  T out{};
  if (!read(reader, out) || !reader.finish()) return std::unexpected(reader.take_error().message);
  return out;
}

}  // namespace

std::expected<Plan, std::string> plan_from_json(const Json& value) {
  return read_plan_value<Plan>(value, [](JsonReader& r, Plan& v) { return r.read_record(kPlan, v); });
}
std::expected<TimecodeRate, std::string> timecode_rate_from_json(const Json& value) {
  return read_plan_value<TimecodeRate>(value, read_rate);
}
std::expected<Media, std::string> media_from_json(const Json& value) { return read_plan_value<Media>(value, read_media); }
std::expected<ImportTrack, std::string> import_track_from_json(const Json& value) {
  return read_plan_value<ImportTrack>(value, read_track);
}
std::expected<ImportClip, std::string> import_clip_from_json(const Json& value) {
  return read_plan_value<ImportClip>(value, read_clip);
}

std::string aaf_record_label(std::optional<std::string_view> name, std::string_view mob_id) {
  return fmt::format("({}, {})", name.value_or(""), mob_id);
}

}  // namespace tessaphon::engine
