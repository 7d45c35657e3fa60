#include "tessaphon/desktop_ui/ui_state_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace du = tessaphon::desktop_ui;
using du::UiState;
using Json = nlohmann::json;

namespace {

std::string committed(const char* name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/settings/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string written(const UiState& state) {
  auto text = du::write_ui_state(state);
  EXPECT_TRUE(text.has_value()) << text.error();
  return text.value_or("");
}

std::expected<UiState, std::string> read_text(const std::string& text) {
  return du::read_ui_state(Json::parse(text));
}

TEST(UiStateJson, DefaultRecordIsWrittenAsTheCommittedDocument) {
  EXPECT_EQ(written(UiState{}), committed("default_ui_state.json"));
}

TEST(UiStateJson, EmptyObjectAndEmptyArrayReadAsDefaultsWithVersionZero) {
  for (const char* text : {"{}", "[]"}) {
    auto state = read_text(text);
    ASSERT_TRUE(state.has_value()) << state.error();
    EXPECT_EQ(state->docking_version, 0U) << text;
    state->docking_version = 1;
    EXPECT_EQ(*state, UiState{}) << text;
    EXPECT_EQ(written(*state), committed("default_ui_state.json"));
  }
}

// Each text read alone; `error` empty means it reads, and `check` then looks at the record.
struct ReadCase {
  const char* text;
  const char* error;
  bool (*check)(const UiState&);
};

TEST(UiStateJson, ReadsEachMemberFormAndRefusesWithTheReadersSentence) {
  const ReadCase cases[] = {
      // scalars
      {R"({"show_about": true, "foo": [1, {"x": 2}]})", "", [](const UiState& s) { return s.show_about; }},
      {R"({"show_about": "true"})", "invalid type: string \"true\", expected a boolean", nullptr},
      {R"({"show_transport": null})", "invalid type: unit value, expected a boolean", nullptr},
      {R"({"status": null})", "invalid type: unit value, expected a string", nullptr},
      {R"({"zodivovori": null})", "", [](const UiState& s) { return !s.zodivovori; }},
      {R"({"zodivovori": "reverse"})", "", [](const UiState& s) { return s.zodivovori == "reverse"; }},
      {R"({"undo_levels": 100})", "", [](const UiState& s) { return s.undo_levels == 100; }},
      {R"({"undo_levels": 0})", "", [](const UiState& s) { return s.undo_levels == 0; }},
      {R"({"undo_levels": 64.0})", "invalid type: floating point `64.0`, expected u64", nullptr},
      {R"({"undo_levels": 1e2})", "invalid type: floating point `100.0`, expected u64", nullptr},
      {R"({"undo_levels": 1.5})", "invalid type: floating point `1.5`, expected u64", nullptr},
      {R"({"undo_levels": -1})", "invalid value: integer `-1`, expected u64", nullptr},
      {R"({"docking_version": 7})", "", [](const UiState& s) { return s.docking_version == 7; }},
      {R"({"docking_version": 4294967296})", "invalid value: integer `4294967296`, expected u32", nullptr},
      {R"({"ui_scale": 1})", "", [](const UiState& s) { return s.ui_scale == 1.0F; }},
      {R"({"ui_scale": "2"})", "invalid type: string \"2\", expected f32", nullptr},
      {R"({"track_tint": 0.25})", "", [](const UiState& s) { return s.track_tint == 0.25F; }},
      {R"({"track_tint": 1})", "", [](const UiState& s) { return s.track_tint == 1.0F; }},
      {R"({"workspace_dir": 5})", "invalid type: integer `5`, expected a string", nullptr},
      // lists
      {R"({"recent_sessions": {"a": 1}})", "invalid type: map, expected a sequence", nullptr},
      {R"({"midi_inputs_off": ["a", 5]})", "invalid type: integer `5`, expected a string", nullptr},
      {R"({"mix_views": []})", "", [](const UiState& s) { return s.mix_views.empty(); }},
      {R"({"configurations": [5]})", "invalid type: integer `5`, expected a tuple of size 2", nullptr},
      {R"({"configurations": [[]]})", "invalid length 0, expected a tuple of size 2", nullptr},
      {R"({"configurations": [[1, {}]]})", "invalid type: integer `1`, expected a string", nullptr},
      {R"({"configurations": [["a"]]})", "invalid length 1, expected a tuple of size 2", nullptr},
      {R"({"configurations": [["a", 1, 2]]})", "invalid length 3, expected fewer elements in array", nullptr},
      {R"({"configurations": [["mine", {"theme": "light", "x": [1.5, -2]}]]})", "",
       [](const UiState& s) {
         return s.configurations.size() == 1 && s.configurations[0].name == "mine" &&
                Json::parse(s.configurations[0].document) == Json::parse(R"({"theme": "light", "x": [1.5, -2]})");
       }},
      {R"({"plugin_windows": [[3, 0], [3, 18446744073709551615]]})", "",
       [](const UiState& s) {
         return s.plugin_windows == std::vector<du::PluginWindow>{{3, 0}, {3, UINT64_MAX}};
       }},
      {R"({"plugin_windows": [[3, -1]]})", "invalid value: integer `-1`, expected u64", nullptr},
      {R"({"plugin_windows": [[3, 0.0]]})", "invalid type: floating point `0.0`, expected u64", nullptr},
      {R"({"plugin_windows": [[3]]})", "invalid length 1, expected a tuple of size 2", nullptr},
      // enumerations
      {R"({"theme": "Dark"})", "unknown variant `Dark`, expected one of `system`, `light`, `dark`", nullptr},
      {R"({"theme": {"light": null}})", "", [](const UiState& s) { return s.theme == du::ThemeMode::Light; }},
      {R"({"theme": {"dark": true}})", "invalid type: boolean `true`, expected unit", nullptr},
      {R"({"theme": 2})", "invalid type: integer `2`, expected string or map", nullptr},
      {R"({"language": "pt-br"})",
       "unknown variant `pt-br`, expected one of `en`, `pt-BR`, `fr`, `es`, `zh-Hans`", nullptr},
      {R"({"language": "zh-Hans"})", "", [](const UiState& s) { return s.language == du::Language::ZhHans; }},
      {R"({"window": "mix"})", "unknown variant `mix`, expected `Edit` or `Mix`", nullptr},
      {R"({"window": {"Mix": null}})", "", [](const UiState& s) { return s.window == du::MainWindow::Mix; }},
      {R"({"window": {"Mix": 1}})", "invalid type: integer `1`, expected unit", nullptr},
      {R"({"window": {}})", "invalid value: map, expected map with a single key", nullptr},
      {R"({"sends_default": "0"})", "", [](const UiState& s) { return s.sends_default == du::SendsDefault::Zero; }},
      {R"({"sends_default": 0})", "invalid type: integer `0`, expected string or map", nullptr},
      {R"({"sends_default": "never"})", "unknown variant `never`, expected `-inf` or `0`", nullptr},
      {R"({"reduce_visual_effects": null})", "invalid type: unit value, expected string or map", nullptr},
      {R"({"reduce_visual_effects": "playback"})", "",
       [](const UiState& s) { return s.reduce_visual_effects == du::ReduceVisualEffects::Playback; }},
      {R"({"preferences_page": "synchronization"})", "",
       [](const UiState& s) { return s.preferences_page == du::PreferencesPage::Synchronization; }},
      {R"({"preferences_page": "Display"})",
       "unknown variant `Display`, expected one of `display`, `operation`, `editing`, `mixing`, `metering`, "
       "`processing`, `midi`, `collaboration`, `synchronization`",
       nullptr},
      // AudioConfig
      {R"({"audio": null})", "invalid type: unit value, expected struct AudioConfig", nullptr},
      {R"({"audio": {"sample_rate": 48000.0}})", "invalid type: floating point `48000.0`, expected u32", nullptr},
      {R"({"audio": {"sample_rate": -1}})", "invalid value: integer `-1`, expected u32", nullptr},
      {R"({"audio": {"buffer_size": 4294967296}})", "invalid value: integer `4294967296`, expected u32", nullptr},
      {R"({"audio": {"system": 5}})", "invalid type: integer `5`, expected a string", nullptr},
      {R"({"audio": [null, null, null, null, null, null]})", "invalid length 6, expected fewer elements in array",
       nullptr},
      {R"({"audio": {"output": "", "device": 5}})", "",
       [](const UiState& s) { return s.audio == du::AudioConfig{{}, std::string(), {}, {}, {}}; }},
      {R"({"audio": ["x"]})", "", [](const UiState& s) { return s.audio == du::AudioConfig{"x", {}, {}, {}, {}}; }},
      {R"({"audio": {"sample_rate": 48000, "buffer_size": null}})", "",
       [](const UiState& s) { return s.audio.sample_rate == 48000U && !s.audio.buffer_size; }},
      // window members
      {R"({"window_size": [1280, 800]})", "",
       [](const UiState& s) { return s.window_size[0] == 1280.0F && s.window_size[1] == 800.0F; }},
      {R"({"window_size": [1280]})", "invalid length 1, expected a tuple of size 2", nullptr},
      {R"({"window_size": [1, 2, 3]})", "invalid length 3, expected fewer elements in array", nullptr},
      {R"({"window_size": null})", "invalid type: unit value, expected a tuple of size 2", nullptr},
      {R"({"window_size": [1280, "800"]})", "invalid type: string \"800\", expected f32", nullptr},
      {R"({"window_maximized": 1})", "invalid type: integer `1`, expected a boolean", nullptr},
      {R"({"preferences_window_pos": null})", "", [](const UiState& s) { return !s.preferences_window_pos; }},
      {R"({"preferences_window_pos": [10.5, -4]})", "",
       [](const UiState& s) { return s.preferences_window_pos == std::array<float, 2>{10.5F, -4.0F}; }},
      {R"({"preferences_window_pos": "here"})", "invalid type: string \"here\", expected a tuple of size 2",
       nullptr},
      // the record itself
      {"5", "invalid type: integer `5`, expected struct UiState", nullptr},
      {R"("x")", "invalid type: string \"x\", expected struct UiState", nullptr},
      {R"([["a"]])", "", [](const UiState& s) { return s.recent_sessions == std::vector<std::string>{"a"}; }},
      // several bad members: the one whose key sorts first is reported
      {R"({"window": 1, "show_about": 2})", "invalid type: integer `2`, expected a boolean", nullptr},
  };
  for (const ReadCase& c : cases) {
    const auto state = read_text(c.text);
    if (*c.error != '\0') {
      ASSERT_FALSE(state.has_value()) << c.text;
      EXPECT_EQ(state.error(), c.error) << c.text;
      continue;
    }
    ASSERT_TRUE(state.has_value()) << c.text << ": " << state.error();
    EXPECT_TRUE(c.check(*state)) << c.text;
  }
}

TEST(UiStateJson, ArrayFormFillsMembersInOrderAndRefusesMoreThanTheRecordHolds) {
  Json members = Json::array({Json::array({"a"}), nullptr});
  EXPECT_FALSE(du::read_ui_state(members).has_value());  // null is no layout
  members = Json::array();
  for (int i = 0; i < 64; ++i) members.push_back(nullptr);
  const auto too_long = du::read_ui_state(members);
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error(), "invalid length 64, expected fewer elements in array");

  // The written document, its members taken in order, reads back as the same record.
  UiState state;
  state.show_score = true;
  state.midi_inputs_off = {"Keystation"};
  const Json object = Json::parse(written(state));
  Json positional = Json::array();
  for (const auto& key : {"recent_sessions", "docking", "mix_docking", "docking_version", "window"})
    positional.push_back(object.at(key));
  auto partial = du::read_ui_state(positional);
  ASSERT_TRUE(partial.has_value()) << partial.error();
  EXPECT_EQ(*partial, UiState{});
}

TEST(UiStateJson, RepeatedKeysCountWithTheirLastValue) {
  const auto state = read_text(R"({"show_transport": true, "show_transport": false, "theme": "light"})");
  ASSERT_TRUE(state.has_value()) << state.error();
  EXPECT_FALSE(state->show_transport);
  EXPECT_EQ(state->theme, du::ThemeMode::Light);
}

TEST(UiStateJson, RunTimeMembersAreWrittenAsANewRecordHoldsThem) {
  UiState state;
  state.status = "Bounced";
  state.plugin_windows = {{4, 1}};
  state.docking_version = 0;
  const Json doc = Json::parse(written(state));
  EXPECT_EQ(doc.at("status"), "");
  EXPECT_EQ(doc.at("plugin_windows"), Json::array());
  EXPECT_EQ(doc.at("docking_version"), 1);
}

TEST(UiStateJson, TextsEscapeOnlyQuotesBackslashesAndControlCharacters) {
  UiState state;
  state.recent_sessions = {"a\"b\tc\u00e9\\\x01\x7f"};
  const std::string text = written(state);
  EXPECT_NE(text.find("\"a\\\"b\\tc\u00e9\\\\\\u0001\x7f\""), std::string::npos) << text;
  state.workspace_dir = "\xff";
  EXPECT_FALSE(du::write_ui_state(state).has_value());
}

// Every member away from its default, through the text and back.
TEST(UiStateJson, ARecordWithEveryMemberSetReadsBackEqual) {
  UiState state;
  state.recent_sessions = {"/home/u/Song.tssn", "/tmp/b"};
  state.mix_docking = du::docking::default_edit_layout();
  state.window = du::MainWindow::Mix;
  state.show_tracks_list = false;
  state.show_video_universe = true;
  state.mix_views = {"io"};
  state.edit_views = {};
  state.track_tint = 0.1F;
  state.zodivovori = "glide";
  state.preferences_page = du::PreferencesPage::Midi;
  state.preferences_window_pos = std::array<float, 2>{12.25F, 3e-9F};
  state.reduce_visual_effects = du::ReduceVisualEffects::Always;
  state.undo_levels = UINT64_MAX;
  state.sends_default = du::SendsDefault::Zero;
  state.audio = {"ALSA", "hw:1", "", 96000, 256};
  state.workspace_dir = "/data";
  state.configurations = {{"one", R"({"a":[1,2.5,-3],"b":{"c":null}})"}, {"two", "null"}};
  state.language = du::Language::Fr;
  state.theme = du::ThemeMode::System;
  state.window_size[0] = 1234.5F;
  state.window_size[1] = 3.4e38F;
  state.window_maximized = true;
  state.ui_scale = 1.75F;
  state.midi_inputs_off = {"Port 1"};
  const std::string text = written(state);
  const auto back = read_text(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, state);
  EXPECT_EQ(written(*back), text);
  EXPECT_NE(text.find("\"track_tint\": 0.1,"), std::string::npos);
  EXPECT_NE(text.find("3e-09"), std::string::npos);
  // A stored configuration keeps its own numbers and sorts its keys.
  EXPECT_NE(text.find("      {\n        \"a\": [\n          1,\n          2.5,\n          -3\n        ],"),
            std::string::npos)
      << text;
}

// A value that was not finite is written as null and reads back as the member's default, so one
// bad number costs that number, not the whole file.
TEST(UiStateJson, NonFiniteFloatsAreWrittenAsNullAndReadBackAsDefaults) {
  UiState state;
  state.track_tint = std::numeric_limits<float>::quiet_NaN();
  state.ui_scale = std::numeric_limits<float>::infinity();
  state.window_size[1] = -std::numeric_limits<float>::infinity();
  state.preferences_window_pos = std::array<float, 2>{std::numeric_limits<float>::quiet_NaN(), 5.0F};
  state.show_about = true;
  const std::string text = written(state);
  const Json doc = Json::parse(text);
  EXPECT_TRUE(doc.at("track_tint").is_null());
  EXPECT_TRUE(doc.at("ui_scale").is_null());
  EXPECT_EQ(doc.at("window_size"), Json::parse("[1600.0, null]"));
  EXPECT_EQ(doc.at("preferences_window_pos"), Json::parse("[null, 5.0]"));
  const auto back = read_text(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  UiState expected;
  expected.show_about = true;
  EXPECT_EQ(*back, expected);
}

}  // namespace
