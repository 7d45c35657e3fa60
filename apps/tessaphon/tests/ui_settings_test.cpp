#include "ui_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_runner.hpp"

namespace fs = std::filesystem;
using tessaphon::app::load_ui_settings;
using tessaphon::app::read_ui_state;
using tessaphon::app::save_ui_settings;
using tessaphon::app::ui_settings_limit;
using tessaphon::app::write_ui_state;
using tessaphon::desktop_ui::UiState;
using tessaphon::test::read_all;
using tessaphon::test::TempDir;

namespace {

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(UiSettings, DefaultDocumentText) {
  EXPECT_EQ(write_ui_state(UiState{}),
            "{\n"
            "  \"audio\": {\n"
            "    \"system\": null,\n"
            "    \"output\": null,\n"
            "    \"input\": null,\n"
            "    \"sample_rate\": null,\n"
            "    \"buffer_size\": null\n"
            "  },\n"
            "  \"window_size\": [\n"
            "    1600.0,\n"
            "    1000.0\n"
            "  ],\n"
            "  \"window_maximized\": false,\n"
            "  \"ui_scale\": 1.0\n"
            "}");
}

TEST(UiSettings, RoundTripsEveryField) {
  UiState state;
  state.window_size[0] = 1250.5f;
  state.window_size[1] = 750.0f;
  state.window_maximized = true;
  state.ui_scale = 1.25f;
  state.audio.system = "ALSA";
  state.audio.output = "";
  state.audio.sample_rate = 48000;
  const auto back = read_ui_state(write_ui_state(state));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, state);
}

// A non-finite value would be written as something the reader refuses, which would leave a file
// that every later save refuses to replace; the default goes in its place instead.
TEST(UiSettings, NonFiniteValuesAreWrittenAsTheirDefaults) {
  UiState state;
  state.window_size[0] = NAN;
  state.ui_scale = INFINITY;
  const auto back = read_ui_state(write_ui_state(state));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->window_size[0], 1600.0f);
  EXPECT_EQ(back->ui_scale, 1.0f);
}

TEST(UiSettings, NumbersBeyondTheFloatRangeReadAsInfinities) {
  const auto state = read_ui_state(R"({"window_size": [-1e300, 800], "ui_scale": 3.5e38})");
  ASSERT_TRUE(state.has_value()) << state.error();
  EXPECT_EQ(state->window_size[0], -INFINITY);
  EXPECT_EQ(state->window_size[1], 800.0f);
  EXPECT_EQ(state->ui_scale, INFINITY);
  const auto back = read_ui_state(write_ui_state(*state));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->window_size[0], 1600.0f);
  EXPECT_EQ(back->ui_scale, 1.0f);
}

TEST(UiSettings, ReadsKnownKeysAndRefusesBadValues) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: reads
  };
  const Case cases[] = {
      {"{}", nullptr},
      {"{\"window_size\": [1280, 800], \"theme\": \"dark\"}", nullptr},
      {"{\"audio\": {\"output\": \"\", \"device\": 5}}", nullptr},
      {"{\"audio\": [\"x\"]}", nullptr},
      {"{\"audio\": []}", nullptr},
      {"{\"audio\": null}", "invalid type: unit value, expected struct AudioConfig"},
      {"{\"audio\": {\"sample_rate\": 48000.0}}",
       "invalid type: floating point `48000.0`, expected u32"},
      {"{\"audio\": {\"sample_rate\": -1}}", "invalid value: integer `-1`, expected u32"},
      {"{\"audio\": {\"buffer_size\": 4294967296}}",
       "invalid value: integer `4294967296`, expected u32"},
      {"{\"audio\": [null, null, null, null, null, null]}",
       "invalid length 6, expected fewer elements in array"},
      {"{\"audio\": {\"system\": 5}}", "invalid type: integer `5`, expected a string"},
      {"{\"window_size\": [1280]}", "invalid length 1, expected a tuple of size 2"},
      {"{\"window_size\": [1280, 800, 3]}", "invalid length 3, expected fewer elements in array"},
      {"{\"window_maximized\": \"yes\"}", "invalid type: string \"yes\", expected a boolean"},
      {"{\"ui_scale\": null}", "invalid type: unit value, expected f32"},
      {"[]", "invalid type: sequence, expected struct UiState"},
  };
  for (const auto& c : cases) {
    const auto r = read_ui_state(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(r.has_value()) << c.text << ": " << r.error();
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error(), std::string("Settings could not be restored: ") + c.error) << c.text;
    }
  }
  const auto audio = read_ui_state("{\"audio\": {\"output\": \"\", \"device\": 5}}");
  EXPECT_EQ(audio->audio.output, std::optional<std::string>(""));
  EXPECT_EQ(audio->audio.system, std::nullopt);
}

TEST(UiSettings, MalformedDocumentsNameWhereTheyBreak) {
  for (const char* text : {"", "{} x", "{\"a\": }"}) {
    const auto r = read_ui_state(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_TRUE(r.error().starts_with("Settings could not be restored: ")) << r.error();
    EXPECT_NE(r.error().find("line 1, column"), std::string::npos) << r.error();
  }
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_FALSE(read_ui_state(deep).has_value());
}

TEST(UiSettings, LoadHonoursTheSizeLimitExactly) {
  TempDir dir;
  const auto path = dir.path() / "ui.json";
  const auto none = load_ui_settings(path, true);  // no file: nothing stored, no failure
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());

  std::string text = "{}";
  text.resize(ui_settings_limit, ' ');
  write_file(path, text);
  const auto at_limit = load_ui_settings(path, true);
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error();
  EXPECT_TRUE(at_limit->has_value());

  write_file(path, text + " ");
  EXPECT_EQ(load_ui_settings(path, true).error(), "Settings file exceeds the 4 MiB limit");
}

TEST(UiSettings, SaveCreatesTheFolderAndLeavesNoTemporary) {
  TempDir dir;
  const auto path = dir.path() / "new" / "folder" / "ui.json";
  UiState state;
  state.window_maximized = true;
  ASSERT_TRUE(save_ui_settings(path, state).has_value());
  EXPECT_EQ(read_all(path), write_ui_state(state));
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
  const auto back = load_ui_settings(path, true);
  ASSERT_TRUE(back.has_value() && back->has_value());
  EXPECT_EQ(**back, state);
}

// A stored file that cannot be read is never replaced: it may hold what the user wants back.
TEST(UiSettings, SaveNeverOverwritesAFileItCannotRead) {
  TempDir dir;
  const auto path = dir.path() / "ui.json";
  write_file(path, "{\"ui_scale\": \"big\"}");
  const auto r = save_ui_settings(path, UiState{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Settings could not be restored: invalid type: string \"big\", expected f32");
  EXPECT_EQ(read_all(path), "{\"ui_scale\": \"big\"}");
}

}  // namespace
