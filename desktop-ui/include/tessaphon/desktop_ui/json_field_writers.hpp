#pragma once
// Writing UI records into JSON values field by field: each record writer opens an object and adds
// its fields through these writers, one per value type. A field written twice keeps the second
// value; a float that is not finite is written as null.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/docking/panel.hpp"
#include "tessaphon/desktop_ui/new_track_rows.hpp"
#include "tessaphon/desktop_ui/ui_state.hpp"
#include "tessaphon/playback/devices.hpp"
#include "tessaphon/window/placement.hpp"

namespace tessaphon::desktop_ui {

using Json = nlohmann::json;

void json_map_insert_field(Json& object, std::string_view key, bool value);
void json_map_insert_field(Json& object, std::string_view key, float value);
void json_map_insert_field(Json& object, std::string_view key, double value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<float>& value);
void json_map_insert_field(Json& object, std::string_view key, std::uint64_t value);
void json_map_insert_field(Json& object, std::string_view key, std::uint32_t value);
void json_map_insert_field(Json& object, std::string_view key, std::uint16_t value);
void json_map_insert_field(Json& object, std::string_view key, std::int64_t value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::uint32_t>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::uint16_t>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::int64_t>& value);
void json_map_insert_field(Json& object, std::string_view key, std::string_view value);
void json_map_insert_field(Json& object, std::string_view key, const std::string& value);
void json_map_insert_field(Json& object, std::string_view key, const char* value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::string>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::array<float, 2>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<std::array<float, 2>>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::array<std::uint32_t, 2>& value);
void json_map_insert_field(Json& object, std::string_view key,
                           const std::optional<std::array<std::int32_t, 2>>& value);
void json_map_insert_field(Json& object, std::string_view key, const behavior::dock::Rect& value);
void json_map_insert_field(Json& object, std::string_view key, const std::vector<std::string>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::vector<std::uint32_t>& value);
void json_map_insert_field(Json& object, std::string_view key,
                           const std::vector<std::pair<std::uint64_t, std::uint64_t>>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::vector<docking::Panel>& value);
void json_map_insert_field(Json& object, std::string_view key,
                           const std::vector<behavior::dock::LocatedPanel<docking::Panel>>& value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<behavior::dock::DockEdge>& value);
void json_map_insert_field(Json& object, std::string_view key, const docking::Workspace& value);
void json_map_insert_field(Json& object, std::string_view key, SendsDefault value);
void json_map_insert_field(Json& object, std::string_view key, MainWindow value);
void json_map_insert_field(Json& object, std::string_view key, PreferencesPage value);
void json_map_insert_field(Json& object, std::string_view key, ReduceVisualEffects value);
void json_map_insert_field(Json& object, std::string_view key, Language value);
void json_map_insert_field(Json& object, std::string_view key, ThemeMode value);
void json_map_insert_field(Json& object, std::string_view key, const std::vector<docking::Group>& value);
void json_map_insert_field(Json& object, std::string_view key,
                           const std::optional<behavior::dock::ColumnLocation>& value);
// "system", "output", "input", "sample_rate", "buffer_size".
void json_map_insert_field(Json& object, std::string_view key, const AudioConfig& value);
// Device entries: "name", "is_default", "max_channels", "sample_rates", "buffer_min", "buffer_max".
void json_map_insert_field(Json& object, std::string_view key, const std::vector<playback::AudioDeviceInfo>& value);
// The New Tracks dialog's rows, each as its `track.new` row object.
void json_map_insert_field(Json& object, std::string_view key, const std::vector<NewTrackRow>& value);
// Named configurations as [name, stored document] pairs. Fails, inserting nothing, when a stored
// document is not JSON.
std::expected<void, std::string> json_map_insert_field(Json& object, std::string_view key,
                                                       const std::vector<WindowConfiguration>& value);
void json_map_insert_field(Json& object, std::string_view key, const window::NormalRect& value);
void json_map_insert_field(Json& object, std::string_view key, const std::optional<window::MonitorKey>& value);

// Appends `text` as a string to the array under construction.
void json_array_push_text(Json& array, std::string_view text);

// A plug-in preset's parameters: one key per parameter in ascending order, each value a number or
// null when not finite.
Json param_map_to_json(const std::map<std::string, float>& params);

}  // namespace tessaphon::desktop_ui
