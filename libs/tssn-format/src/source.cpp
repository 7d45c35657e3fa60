#include "tessaphon/tssn/source.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kFormatNames[] = {"Wav", "Aiff", "Flac", "Mp3", "Ogg", "Aac", "Alac", "Caf", "Other"};

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<Source> kSourceFields[] = {
    {"id", Rule::Required, [](JsonReader& r, Source& s) { return r.read_u64(s.id); }},
    {"name", Rule::Required, [](JsonReader& r, Source& s) { return r.read_string(s.name); }},
    {"path", Rule::Required, [](JsonReader& r, Source& s) { return r.read_string(s.path); }},
    {"channels", Rule::Required, [](JsonReader& r, Source& s) { return r.read_u16(s.channels); }},
    {"frames", Rule::Required, [](JsonReader& r, Source& s) { return r.read_u64(s.frames); }},
    {"sample_rate", Rule::Required, [](JsonReader& r, Source& s) { return r.read_u32(s.sample_rate); }},
    {"format", Rule::Required, [](JsonReader& r, Source& s) { return read_json(r, s.format); }},
    {"time_reference", Rule::Default, [](JsonReader& r, Source& s) { return r.read_u64(s.time_reference); }},
    {"unsaved", Rule::Default, [](JsonReader& r, Source& s) { return r.read_bool(s.unsaved); }},
};
constexpr JsonReader::Record<Source> kSource{"struct Source", "struct Source with 9 elements", kSourceFields};

constexpr JsonReader::Field<VideoSource> kVideoFields[] = {
    {"id", Rule::Required, [](JsonReader& r, VideoSource& v) { return r.read_u64(v.id); }},
    {"name", Rule::Required, [](JsonReader& r, VideoSource& v) { return r.read_string(v.name); }},
    {"path", Rule::Required, [](JsonReader& r, VideoSource& v) { return r.read_string(v.path); }},
    {"width", Rule::Default, [](JsonReader& r, VideoSource& v) { return r.read_u32(v.width); }},
    {"height", Rule::Default, [](JsonReader& r, VideoSource& v) { return r.read_u32(v.height); }},
    {"frame_rate", Rule::Default, [](JsonReader& r, VideoSource& v) { return r.read_f64(v.frame_rate); }},
    {"duration", Rule::Default, [](JsonReader& r, VideoSource& v) { return r.read_f64(v.duration); }},
    {"codec", Rule::Default, [](JsonReader& r, VideoSource& v) { return r.read_string(v.codec); }},
};
constexpr JsonReader::Record<VideoSource> kVideo{"struct VideoSource", "struct VideoSource with 8 elements",
                                                 kVideoFields};

}  // namespace

std::string_view to_text(SourceFormat format) { return kFormatNames[static_cast<std::size_t>(format)]; }

void write_json(JsonWriter& out, SourceFormat format) { out.value(to_text(format)); }

bool read_json(JsonReader& in, SourceFormat& format) {
  std::size_t index = 0;
  if (!in.read_unit_enum(kFormatNames, index)) return false;
  format = static_cast<SourceFormat>(index);
  return true;
}

void write_json(JsonWriter& out, const Source& s) {
  out.begin_object();
  out.member_u64("id", s.id);
  out.member("name", s.name);
  out.member("path", s.path);
  out.member_u64("channels", s.channels);
  out.member_u64("frames", s.frames);
  out.member_u64("sample_rate", s.sample_rate);
  out.key("format");
  write_json(out, s.format);
  out.member_u64("time_reference", s.time_reference);
  out.member("unsaved", s.unsaved);
  out.end_object();
}

bool read_json(JsonReader& in, Source& s) { return in.read_record(kSource, s); }

void write_json(JsonWriter& out, const VideoSource& v) {
  out.begin_object();
  out.member_u64("id", v.id);
  out.member("name", v.name);
  out.member("path", v.path);
  out.member_u64("width", v.width);
  out.member_u64("height", v.height);
  out.member_f64("frame_rate", v.frame_rate);
  out.member_f64("duration", v.duration);
  out.member("codec", v.codec);
  out.end_object();
}

bool read_json(JsonReader& in, VideoSource& v) { return in.read_record(kVideo, v); }

}  // namespace tessaphon::tssn
