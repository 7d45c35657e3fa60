#include "tessaphon/desktop_ui/json_field_writers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using namespace tessaphon;
using desktop_ui::json_map_insert_field;
using desktop_ui::Json;

TEST(JsonFieldWriters, WritesEachValueType) {
  Json o = Json::object();
  json_map_insert_field(o, "ui_scale", 0.1F);
  json_map_insert_field(o, "zoom", NAN);
  json_map_insert_field(o, "scale", std::numeric_limits<float>::infinity());
  json_map_insert_field(o, "worst_load", 0.25);
  json_map_insert_field(o, "height", std::optional<float>{});
  json_map_insert_field(o, "width", std::optional<float>{-INFINITY});
  json_map_insert_field(o, "id", std::uint64_t{18446744073709551615u});
  json_map_insert_field(o, "last_scroll", std::int64_t{-3});
  json_map_insert_field(o, "last_follow_to", std::optional<std::int64_t>{-3});
  json_map_insert_field(o, "steps", std::optional<std::uint16_t>{});
  json_map_insert_field(o, "sample_rate", std::optional<std::uint32_t>{48000});
  json_map_insert_field(o, "name", "Main");
  json_map_insert_field(o, "output", std::optional<std::string>{});
  json_map_insert_field(o, "open", true);
  json_map_insert_field(o, "size", std::array<float, 2>{1.5F, NAN});
  json_map_insert_field(o, "preferences_window_pos", std::optional<std::array<float, 2>>{});
  json_map_insert_field(o, "position_px", std::optional<std::array<std::int32_t, 2>>{{{-10, 20}}});
  json_map_insert_field(o, "plugin_windows", std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 2}});
  json_map_insert_field(o, "panels", std::vector{desktop_ui::docking::Panel::Canvas, desktop_ui::docking::Panel::Midi});
  json_map_insert_field(o, "edge", std::optional{behavior::dock::DockEdge::End});
  json_map_insert_field(o, "sends_default", desktop_ui::SendsDefault::MinusInfinity);
  json_map_insert_field(o, "window", desktop_ui::MainWindow::Mix);
  json_map_insert_field(o, "rect", behavior::dock::Rect{1, 2, 3, 4});
  json_map_insert_field(o, "monitor", std::optional{window::MonitorKey{"DP-1", {2560, 1440}}});
  json_map_insert_field(o, "normal", window::NormalRect{{10, 20}, {800, 600}});

  const Json want = Json::parse(R"({
    "ui_scale": 0.10000000149011612, "zoom": null, "scale": null, "worst_load": 0.25,
    "height": null, "width": null, "id": 18446744073709551615, "last_scroll": -3,
    "last_follow_to": -3, "steps": null, "sample_rate": 48000, "name": "Main", "output": null,
    "open": true, "size": [1.5, null], "preferences_window_pos": null, "position_px": [-10, 20],
    "plugin_windows": [[1, 2]], "panels": ["canvas", "midi"], "edge": "End", "sends_default": "-inf",
    "window": "Mix", "rect": [1.0, 2.0, 3.0, 4.0], "monitor": {"name": "DP-1", "size_px": [2560, 1440]},
    "normal": {"pos": [10.0, 20.0], "size": [800.0, 600.0]}})");
  EXPECT_EQ(o, want) << o.dump();
  // The f32 is widened exactly, not rounded through its decimal form.
  EXPECT_EQ(o["ui_scale"].get<double>(), static_cast<double>(0.1F));
  EXPECT_TRUE(o["id"].is_number_unsigned());
  EXPECT_TRUE(o["last_scroll"].is_number_integer());
}

TEST(JsonFieldWriters, ARepeatedKeyKeepsTheSecondValue) {
  Json o = Json::object();
  json_map_insert_field(o, "docking_version", std::uint32_t{3});
  json_map_insert_field(o, "docking_version", std::uint32_t{4});
  EXPECT_EQ(o, Json({{"docking_version", 4}}));
  json_map_insert_field(o, "zoom_back", std::optional<float>{2.0F});
  json_map_insert_field(o, "zoom_back", std::optional<float>{});
  EXPECT_TRUE(o["zoom_back"].is_null());
}

TEST(JsonFieldWriters, ArrayTextAndParameterMap) {
  Json pairs = Json::array();
  desktop_ui::json_array_push_text(pairs, "Studio");
  desktop_ui::json_array_push_text(pairs, "");
  EXPECT_EQ(pairs, Json({"Studio", ""}));
  EXPECT_EQ(desktop_ui::param_map_to_json({}), Json::object());
  const Json params = desktop_ui::param_map_to_json({{"b", 0.5F}, {"a", NAN}});
  EXPECT_EQ(params.dump(), R"({"a":null,"b":0.5})");
}

TEST(JsonFieldWriters, WritesTheRecordsWithWritersOfTheirOwn) {
  Json o = Json::object();
  json_map_insert_field(o, "audio", playback::AudioConfig{"ALSA", std::nullopt, "hw:1", 48000, std::nullopt});
  json_map_insert_field(o, "outputs", std::vector<playback::AudioDeviceInfo>{
                                          {"Speakers", {44100, 48000}, 64, std::nullopt, 2, true}});
  json_map_insert_field(o, "inputs", std::vector<playback::AudioDeviceInfo>{});
  desktop_ui::NewTrackRow midi = desktop_ui::new_track_row_default();
  desktop_ui::set_new_track_row_kind(midi.kind, midi.name, 3);
  midi.count = 2;
  json_map_insert_field(o, "rows", std::vector{desktop_ui::new_track_row_default(), midi});
  json_map_insert_field(o, "preferences_page", desktop_ui::PreferencesPage::Collaboration);
  json_map_insert_field(o, "reduce_visual_effects", desktop_ui::ReduceVisualEffects::Playback);
  json_map_insert_field(o, "language", desktop_ui::Language::PtBr);
  json_map_insert_field(o, "theme", desktop_ui::ThemeMode::System);
  desktop_ui::docking::Group group{{desktop_ui::docking::Panel::Clips}, 0, true, 120.0F, 300.0F, {}};
  json_map_insert_field(o, "groups", std::vector{group});
  json_map_insert_field(o, "column", std::optional<behavior::dock::ColumnLocation>{});
  behavior::dock::ColumnLocation column;
  column.side = behavior::dock::DockEdge::End;
  column.width = 230.0F;
  column.steps = 2;
  Json located = Json::object();
  json_map_insert_field(located, "column", std::optional{column});
  EXPECT_EQ(json_map_insert_field(o, "configurations",
                                  std::vector<desktop_ui::WindowConfiguration>{{"Mixing", R"({"narrow_mix":true})"}}),
            (std::expected<void, std::string>{}));

  const Json want = Json::parse(R"({
    "audio": {"system": "ALSA", "output": null, "input": "hw:1", "sample_rate": 48000, "buffer_size": null},
    "outputs": [{"name": "Speakers", "is_default": true, "max_channels": 2, "sample_rates": [44100, 48000],
                 "buffer_min": 64, "buffer_max": null}],
    "inputs": [],
    "rows": [{"count": 1, "format": "Mono", "kind": "audio", "name": "Audio", "timebase": "samples"},
             {"count": 2, "kind": "midi", "name": "MIDI", "timebase": "samples"}],
    "preferences_page": "collaboration", "reduce_visual_effects": "playback", "language": "pt-BR",
    "theme": "system",
    "groups": [{"panels": ["clips"], "active": 0, "minimized": true, "height": 120.0, "flyout_width": 300.0}],
    "column": null,
    "configurations": [["Mixing", {"narrow_mix": true}]]})");
  EXPECT_EQ(o, want) << o.dump();
  EXPECT_EQ(located, Json::parse(R"({"column": {"side": "End", "width": 230.0, "iconic": false,
                                                "iconic_width": null, "steps": 2}})"));
}

TEST(JsonFieldWriters, AConfigurationThatIsNotJsonInsertsNothing) {
  Json o = Json::object();
  json_map_insert_field(o, "configurations", std::vector<desktop_ui::WindowConfiguration>{});
  const auto written = json_map_insert_field(
      o, "configurations", std::vector<desktop_ui::WindowConfiguration>{{"Good", "{}"}, {"Broken", "{\"a\":"}});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "the window configuration `Broken` holds no readable settings");
  EXPECT_EQ(o, Json({{"configurations", Json::array()}}));
}

}  // namespace
