#include "tessaphon/desktop_ui/json_field_writers.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/ui_state_names.hpp"

namespace tessaphon::desktop_ui {

namespace {

// An f32 widened to double exactly, or null when it is not finite.
Json number(float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); }

template <class T>
Json integer_or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// The key is copied; a value already stored under it is replaced.
void put(Json& object, std::string_view key, Json value) { object[std::string(key)] = std::move(value); }

}  // namespace

void json_map_insert_field(Json& object, std::string_view key, bool value) { put(object, key, value); }
void json_map_insert_field(Json& object, std::string_view key, float value) { put(object, key, number(value)); }
void json_map_insert_field(Json& object, std::string_view key, double value) {
  put(object, key, std::isfinite(value) ? Json(value) : Json(nullptr));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<float>& value) {
  put(object, key, value ? number(*value) : Json(nullptr));
}
void json_map_insert_field(Json& object, std::string_view key, std::uint64_t value) { put(object, key, value); }
void json_map_insert_field(Json& object, std::string_view key, std::uint32_t value) { put(object, key, value); }
void json_map_insert_field(Json& object, std::string_view key, std::uint16_t value) { put(object, key, value); }
void json_map_insert_field(Json& object, std::string_view key, std::int64_t value) { put(object, key, value); }
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::uint32_t>& value) {
  put(object, key, integer_or_null(value));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::uint16_t>& value) {
  put(object, key, integer_or_null(value));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::int64_t>& value) {
  put(object, key, integer_or_null(value));
}
void json_map_insert_field(Json& object, std::string_view key, std::string_view value) {
  put(object, key, std::string(value));
}
void json_map_insert_field(Json& object, std::string_view key, const std::string& value) { put(object, key, value); }
void json_map_insert_field(Json& object, std::string_view key, const char* value) {
  put(object, key, std::string(value));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::string>& value) {
  put(object, key, value ? Json(*value) : Json(nullptr));
}
void json_map_insert_field(Json& object, std::string_view key, const std::array<float, 2>& value) {
  put(object, key, Json::array({number(value[0]), number(value[1])}));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::array<float, 2>>& value) {
  put(object, key, value ? Json::array({number((*value)[0]), number((*value)[1])}) : Json(nullptr));
}
void json_map_insert_field(Json& object, std::string_view key, const std::array<std::uint32_t, 2>& value) {
  put(object, key, Json::array({value[0], value[1]}));
}
void json_map_insert_field(Json& object, std::string_view key,
                           const std::optional<std::array<std::int32_t, 2>>& value) {
  put(object, key, value ? Json::array({(*value)[0], (*value)[1]}) : Json(nullptr));
}
void json_map_insert_field(Json& object, std::string_view key, const behavior::dock::Rect& value) {
  put(object, key, Json::array({number(value.min_x), number(value.min_y), number(value.max_x), number(value.max_y)}));
}
void json_map_insert_field(Json& object, std::string_view key, const std::vector<std::string>& value) {
  put(object, key, value);
}
void json_map_insert_field(Json& object, std::string_view key, const std::vector<std::uint32_t>& value) {
  put(object, key, value);
}
void json_map_insert_field(Json& object, std::string_view key,
                           const std::vector<std::pair<std::uint64_t, std::uint64_t>>& value) {
  Json out = Json::array();
  for (const auto& [a, b] : value) out.push_back(Json::array({a, b}));
  put(object, key, std::move(out));
}
void json_map_insert_field(Json& object, std::string_view key, const std::vector<docking::Panel>& value) {
  Json out = Json::array();
  for (const docking::Panel p : value) out.push_back(Json(docking::panel_to_json(p)));
  put(object, key, std::move(out));
}
void json_map_insert_field(Json& object, std::string_view key,
                           const std::vector<behavior::dock::LocatedPanel<docking::Panel>>& value) {
  Json out = Json::array();
  for (const auto& [panel, location] : value)
    out.push_back(Json::array({Json(docking::panel_to_json(panel)), Json(docking::location_to_json(location))}));
  put(object, key, std::move(out));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<behavior::dock::DockEdge>& value) {
  if (!value) return put(object, key, nullptr);
  put(object, key, *value == behavior::dock::DockEdge::Start ? "Start" : "End");
}
void json_map_insert_field(Json& object, std::string_view key, const docking::Workspace& value) {
  put(object, key, docking::workspace_to_json(value));
}
void json_map_insert_field(Json& object, std::string_view key, SendsDefault value) {
  put(object, key, stored_name(value));
}
void json_map_insert_field(Json& object, std::string_view key, MainWindow value) { put(object, key, stored_name(value)); }
void json_map_insert_field(Json& object, std::string_view key, PreferencesPage value) {
  put(object, key, stored_name(value));
}
void json_map_insert_field(Json& object, std::string_view key, ReduceVisualEffects value) {
  put(object, key, stored_name(value));
}
void json_map_insert_field(Json& object, std::string_view key, Language value) { put(object, key, stored_name(value)); }
void json_map_insert_field(Json& object, std::string_view key, ThemeMode value) { put(object, key, stored_name(value)); }
void json_map_insert_field(Json& object, std::string_view key, const std::vector<docking::Group>& value) {
  Json out = Json::array();
  for (const auto& g : value) out.push_back(Json(docking::group_to_json(g)));
  put(object, key, std::move(out));
}
void json_map_insert_field(Json& object, std::string_view key,
                           const std::optional<behavior::dock::ColumnLocation>& value) {
  put(object, key, value ? Json(docking::column_location_to_json(*value)) : Json(nullptr));
}
void json_map_insert_field(Json& object, std::string_view key, const AudioConfig& value) {
  Json audio = Json::object();
  json_map_insert_field(audio, "system", value.system);
  json_map_insert_field(audio, "output", value.output);
  json_map_insert_field(audio, "input", value.input);
  json_map_insert_field(audio, "sample_rate", value.sample_rate);
  json_map_insert_field(audio, "buffer_size", value.buffer_size);
  put(object, key, std::move(audio));
}
void json_map_insert_field(Json& object, std::string_view key, const std::vector<playback::AudioDeviceInfo>& value) {
  Json out = Json::array();
  for (const auto& device : value) {
    Json entry = Json::object();
    json_map_insert_field(entry, "name", device.name);
    json_map_insert_field(entry, "is_default", device.is_default);
    json_map_insert_field(entry, "max_channels", device.max_channel_count);
    json_map_insert_field(entry, "sample_rates", device.sample_rates);
    json_map_insert_field(entry, "buffer_min", device.buffer_min);
    json_map_insert_field(entry, "buffer_max", device.buffer_max);
    out.push_back(std::move(entry));
  }
  put(object, key, std::move(out));
}
void json_map_insert_field(Json& object, std::string_view key, const std::vector<NewTrackRow>& value) {
  Json out = Json::array();
  for (const auto& row : value) out.push_back(new_track_row_to_json(row));
  put(object, key, std::move(out));
}
std::expected<void, std::string> json_map_insert_field(Json& object, std::string_view key,
                                                       const std::vector<WindowConfiguration>& value) {
  Json out = Json::array();
  for (const auto& configuration : value) {
    Json document = Json::parse(configuration.document, nullptr, false);
    if (document.is_discarded())
      return std::unexpected("the window configuration `" + configuration.name + "` holds no readable settings");
    Json pair = Json::array();
    json_array_push_text(pair, configuration.name);
    pair.push_back(std::move(document));
    out.push_back(std::move(pair));
  }
  put(object, key, std::move(out));
  return {};
}
void json_map_insert_field(Json& object, std::string_view key, const window::NormalRect& value) {
  Json rect = Json::object();
  json_map_insert_field(rect, "pos", value.pos);
  json_map_insert_field(rect, "size", value.size);
  put(object, key, std::move(rect));
}
void json_map_insert_field(Json& object, std::string_view key, const std::optional<window::MonitorKey>& value) {
  if (!value) return put(object, key, nullptr);
  Json monitor = Json::object();
  json_map_insert_field(monitor, "name", value->name);
  json_map_insert_field(monitor, "size_px", value->size_px);
  put(object, key, std::move(monitor));
}

void json_array_push_text(Json& array, std::string_view text) { array.push_back(std::string(text)); }

Json param_map_to_json(const std::map<std::string, float>& params) {
  Json out = Json::object();
  for (const auto& [name, value] : params) json_map_insert_field(out, name, value);
  return out;
}

}  // namespace tessaphon::desktop_ui
