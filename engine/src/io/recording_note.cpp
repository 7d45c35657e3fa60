#include "tessaphon/engine/io/recording_note.hpp"

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/io/json_records.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::engine {

namespace {

using tssn::JsonReader;
using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<Take> kTakeFields[] = {
    {"track", Rule::Required, [](JsonReader& in, Take& t) { return in.read_u64(t.track); }},
    {"path", Rule::Required, [](JsonReader& in, Take& t) { return in.read_string(t.path); }},
    {"channels", Rule::Required, [](JsonReader& in, Take& t) { return in.read_u64(t.channels); }},
};
constexpr JsonReader::Record<Take> kTakeRecord{"struct Take", "struct Take with 3 elements", kTakeFields};

constexpr JsonReader::Field<Recording> kRecordingFields[] = {
    {"start", Rule::Required, [](JsonReader& in, Recording& r) { return in.read_i64(r.start); }},
    {"pass", Rule::Optional,
     [](JsonReader& in, Recording& r) {
       return in.read_optional(r.pass, [](JsonReader& i, std::int64_t& v) { return i.read_i64(v); });
     }},
    {"punch", Rule::Optional,
     [](JsonReader& in, Recording& r) {
       return in.read_optional(r.punch, [](JsonReader& i, tssn::Range& v) { return tssn::read_json(i, v); });
     }},
    {"rate", Rule::Required, [](JsonReader& in, Recording& r) { return in.read_u32(r.rate); }},
    {"takes", Rule::Required,
     [](JsonReader& in, Recording& r) {
       return in.read_list(r.takes, [](JsonReader& i, Take& t) { return read_json(i, t); });
     }},
};
constexpr JsonReader::Record<Recording> kRecordingRecord{"struct Recording", "struct Recording with 5 elements",
                                                         kRecordingFields};

}  // namespace

bool read_json(JsonReader& in, Take& take) { return in.read_record(kTakeRecord, take); }

bool read_json(JsonReader& in, Recording& recording) { return in.read_record(kRecordingRecord, recording); }

std::expected<Recording, tssn::ReadError> parse_recording_json(std::string_view bytes) {
  return parse_json_record<Recording>(bytes);
}

std::expected<std::string, std::string> recording_json_text(const Recording& recording) {
  // A path that is not UTF-8 cannot be written as JSON text without changing it, and a changed
  // path would point the recovery at the wrong file.
  for (const auto& take : recording.takes) {
    if (!base::is_valid_utf8(take.path)) return std::unexpected(std::string(kInvalidPathText));
  }
  tssn::JsonWriter out(tssn::JsonWriter::Layout::Compact);
  out.begin_object();
  out.member_i64("start", recording.start);
  out.key("pass");
  if (recording.pass) {
    out.value_i64(*recording.pass);
  } else {
    out.value_null();
  }
  out.key("punch");
  if (recording.punch) {
    tssn::write_json(out, *recording.punch);
  } else {
    out.value_null();
  }
  out.member_u64("rate", recording.rate);
  out.key("takes");
  out.begin_array();
  for (const auto& take : recording.takes) {
    out.begin_object();
    out.member_u64("track", take.track);
    out.member("path", std::string_view(take.path));
    out.member_u64("channels", take.channels);
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return std::move(out).finish();
}

}  // namespace tessaphon::engine
