#include "tessaphon/engine/inspect/enum_json.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/result_values.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kHeightNames[] = {"Custom", "Micro", "Mini", "Small", "Medium", "Large", "Jumbo", "Extreme", "Fit"};

Json name_of(std::string_view name) { return std::string(name); }

}  // namespace

Json track_height_to_json(const tssn::TrackHeight& height) {
  const std::string name(kHeightNames[static_cast<std::size_t>(height.kind)]);
  if (height.kind == tssn::TrackHeight::Kind::Custom || height.kind == tssn::TrackHeight::Kind::Fit) {
    return alternative_json(name, Json(height.points));
  }
  return name;
}

Json grid_value_to_json(const time::GridValue& value) {
  struct Visit {
    Json operator()(const time::GridNote& n) const {
      Json note = Json::object();
      add_field(note, "value", name_of(time::note_value_name(n.value)));
      add_field(note, "dotted", n.dotted);
      add_field(note, "triplet", n.triplet);
      return alternative_json("Note", std::move(note));
    }
    Json operator()(const time::GridSeconds& s) const { return alternative_json("Seconds", json_number(s.seconds)); }
    Json operator()(const time::GridFrames& f) const { return alternative_json("Frames", Json(f.frames)); }
    Json operator()(const time::GridTimecode& t) const {
      return alternative_json("Timecode", name_of(time::timecode_step_name(t.step)));
    }
    Json operator()(const time::GridFeetFrames& f) const {
      return alternative_json("FeetFrames", name_of(time::feet_frames_step_name(f.step)));
    }
    Json operator()(const time::GridSamples& s) const { return alternative_json("Samples", Json(s.samples)); }
  };
  return std::visit(Visit{}, value);
}

}  // namespace tessaphon::engine
