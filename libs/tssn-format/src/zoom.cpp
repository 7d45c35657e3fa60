#include "tessaphon/tssn/zoom.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

using Rule = JsonReader::FieldRule;

bool read_height_pair(JsonReader& r, std::pair<std::uint64_t, TrackHeight>& pair) {
  return r.read_pair(
      pair.first, pair.second, [](JsonReader& rr, std::uint64_t& id) { return rr.read_u64(id); },
      [](JsonReader& rr, TrackHeight& h) { return read_json(rr, h); });
}

constexpr JsonReader::Field<ZoomState> kZoomFields[] = {
    {"samples_per_px", Rule::Required,
     [](JsonReader& r, ZoomState& z) { return r.read_f64(z.samples_per_px); }},
    {"scroll", Rule::Required, [](JsonReader& r, ZoomState& z) { return r.read_i64(z.scroll); }},
    {"waveform_zoom", Rule::Required,
     [](JsonReader& r, ZoomState& z) { return r.read_f32(z.waveform_zoom); }},
    {"presets", Rule::Required,
     [](JsonReader& r, ZoomState& z) {
       return r.read_array(z.presets, "an array of length 5",
                           [](JsonReader& rr, double& v) { return rr.read_f64(v); });
     }},
};
constexpr JsonReader::Record<ZoomState> kZoom{"struct ZoomState",
                                              "struct ZoomState with 4 elements", kZoomFields};

constexpr JsonReader::Field<ZoomToggle> kToggleFields[] = {
    {"samples_per_px", Rule::Required,
     [](JsonReader& r, ZoomToggle& z) { return r.read_f64(z.samples_per_px); }},
    {"scroll", Rule::Required, [](JsonReader& r, ZoomToggle& z) { return r.read_i64(z.scroll); }},
    {"heights", Rule::Required,
     [](JsonReader& r, ZoomToggle& z) { return r.read_list(z.heights, read_height_pair); }},
};
constexpr JsonReader::Record<ZoomToggle> kToggle{
    "struct ZoomToggle", "struct ZoomToggle with 3 elements", kToggleFields};

}  // namespace

void write_json(JsonWriter& out, const ZoomState& z) {
  out.begin_object();
  out.member_f64("samples_per_px", z.samples_per_px);
  out.member_i64("scroll", z.scroll);
  out.member_f32("waveform_zoom", z.waveform_zoom);
  out.key("presets");
  out.begin_array();
  for (const double p : z.presets) out.value_f64(p);
  out.end_array();
  out.end_object();
}

bool read_json(JsonReader& in, ZoomState& z) {
  return in.read_record(kZoom, z);
}

void write_json(JsonWriter& out, const ZoomToggle& z) {
  out.begin_object();
  out.member_f64("samples_per_px", z.samples_per_px);
  out.member_i64("scroll", z.scroll);
  out.key("heights");
  out.begin_array();
  for (const auto& [id, height] : z.heights) {
    out.begin_array();
    out.value_u64(id);
    write_json(out, height);
    out.end_array();
  }
  out.end_array();
  out.end_object();
}

bool read_json(JsonReader& in, ZoomToggle& z) {
  return in.read_record(kToggle, z);
}

}  // namespace tessaphon::tssn
