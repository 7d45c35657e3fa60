#include "ui_settings.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "process_runner.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/ui_state_json.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using tessaphon::app::load_ui_settings;
using tessaphon::app::save_ui_settings;
using tessaphon::app::ui_settings_limit;
using tessaphon::desktop_ui::UiState;
using tessaphon::test::read_all;
using tessaphon::test::TempDir;
namespace dk = tessaphon::desktop_ui::docking;

namespace {

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string document(const UiState& state) { return tessaphon::desktop_ui::write_ui_state(state).value(); }

// The settings file with one member replaced.
std::string with_member(const char* key, const Json& value) {
  Json doc = Json::parse(document(UiState{}));
  doc[key] = value;
  return doc.dump();
}

// A Mix layout that holds the clip list: readable, but against the Mix window's rules.
Json mix_layout_with_clips() {
  return Json(dk::workspace_to_json(dk::default_edit_layout()));
}

// The names in a folder, sorted, each followed by a blank.
std::string leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += name + " ";
  return out;
}

TEST(UiSettings, LoadGivesTheRecordNothingOrOneSentence) {
  TempDir dir;
  const fs::path path = dir.path() / "ui.json";
  write_file(dir.path() / "plain", "x");
  fs::create_directory(dir.path() / "folder");
  std::string at_limit = "{}";
  at_limit.resize(ui_settings_limit, ' ');
  struct Case {
    const char* what;
    fs::path file;
    std::optional<std::string> content;  // nothing: the path is left as it is
    const char* error;                   // empty: loads
  };
  const Case cases[] = {
      {"opened", dir.path() / "plain" / "ui.json", std::nullopt, "Settings could not be read: Not a directory"},
      {"read", dir.path() / "folder", std::nullopt, "Settings could not be read: Is a directory"},
      {"at the limit", path, at_limit, ""},
      {"over the limit", path, at_limit + " ", "Settings file exceeds the 4 MiB limit"},
      {"empty", path, "",
       "Settings could not be restored: parse error at line 1, column 1: syntax error while parsing value"},
      {"trailing text", path, "{} x",
       "Settings could not be restored: parse error at line 1, column 4: syntax error while parsing value"},
      {"deep", path, std::string(200, '[') + std::string(200, ']'),
       "Settings could not be restored: nesting deeper than 128 levels"},
      {"not a record", path, R"({"ui_scale": "big"})",
       "Settings could not be restored: invalid type: string \"big\", expected f32"},
      {"a layout against its rules", path, with_member("mix_docking", mix_layout_with_clips()),
       "Clips and MIDI panels belong to the Edit window"},
      {"an unreadable layout", path, with_member("docking", Json::object()),
       "Settings could not be restored: missing field `layout`"},
  };
  for (const Case& c : cases) {
    if (c.content) write_file(c.file, *c.content);
    const auto loaded = load_ui_settings(c.file, false);
    if (*c.error == '\0') {
      ASSERT_TRUE(loaded.has_value()) << c.what << ": " << loaded.error();
      EXPECT_TRUE(loaded->has_value()) << c.what;
    } else {
      ASSERT_FALSE(loaded.has_value()) << c.what;
      EXPECT_EQ(loaded.error().substr(0, std::string_view(c.error).size()), c.error) << c.what;
    }
  }
  fs::remove(path);
  const auto none = load_ui_settings(path, true);
  ASSERT_TRUE(none.has_value()) << none.error();
  EXPECT_FALSE(none->has_value());
}

// Start-up drops a stored layout that breaks its window's rules and loads the rest; the saves of
// that run then fail with the sentence of the load without repair, so the file stays as it was.
TEST(UiSettings, AStoredLayoutAgainstItsRulesIsDroppedAtStartUpAndTheFileKept) {
  TempDir dir;
  const fs::path path = dir.path() / "ui.json";
  Json doc = Json::parse(with_member("mix_docking", mix_layout_with_clips()));
  doc["show_about"] = true;
  doc["docking"] = Json::parse(R"({"layout": {"root": null, "floating": []}})");  // no document view
  write_file(path, doc.dump());
  const auto loaded = load_ui_settings(path, true);
  ASSERT_TRUE(loaded.has_value() && loaded->has_value()) << loaded.error();
  UiState expected;
  expected.show_about = true;
  EXPECT_EQ(**loaded, expected);

  const auto saved = save_ui_settings(path, **loaded);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "The panel layout must contain its document view and bounded hidden panels");
  EXPECT_EQ(read_all(path), doc.dump());
}

TEST(UiSettings, LayoutsOutliveTheFileOnlyWithAPositiveIntegerVersion) {
  TempDir dir;
  const fs::path path = dir.path() / "ui.json";
  UiState stored;
  stored.mix_docking.hidden.clear();
  stored.mix_docking.layout.floating.pop_back();
  for (const char* version : {"0", "1.0", "1.5", "-1", "\"1\"", "null", ""}) {
    Json doc = Json::parse(document(stored));
    if (*version == '\0') doc.erase("docking_version");
    else doc["docking_version"] = Json::parse(version);
    write_file(path, doc.dump());
    const auto loaded = load_ui_settings(path, false);
    ASSERT_TRUE(loaded.has_value() && loaded->has_value()) << version << ": " << loaded.error();
    EXPECT_EQ(**loaded, UiState{}) << version;
  }
  for (const char* version : {"1", "7"}) {
    Json doc = Json::parse(document(stored));
    doc["docking_version"] = Json::parse(version);
    write_file(path, doc.dump());
    const auto loaded = load_ui_settings(path, false);
    ASSERT_TRUE(loaded.has_value() && loaded->has_value()) << version << ": " << loaded.error();
    EXPECT_EQ((*loaded)->mix_docking.layout.floating.size(), 1U) << version;
  }
}

TEST(UiSettings, SaveFailsWithOneSentenceAndLeavesTheTargetAsItWas) {
  TempDir dir;
  const fs::path path = dir.path() / "ui.json";
  fs::create_symlink(dir.path() / "nowhere" / "deeper", dir.path() / "dangling");
  UiState broken_layout;
  broken_layout.mix_docking = dk::default_edit_layout();
  UiState bad_text;
  bad_text.recent_sessions = {"\xff.tssn"};
  UiState too_big;
  too_big.recent_sessions.assign(ui_settings_limit / 8, "abcdefgh");
  struct Case {
    const char* what;
    fs::path target;
    UiState state;
    const char* error;
  };
  const Case cases[] = {
      {"a layout against its rules", path, broken_layout, "Clips and MIDI panels belong to the Edit window"},
      {"a text the file could not hold", path, bad_text, "a text of the settings is not valid UTF-8"},
      {"too big", path, too_big, "Settings exceed the 4 MiB limit"},
      {"no folder", dir.path() / "dangling" / "sub" / "ui.json", UiState{}, "File exists"},
      {"no temporary name", dir.path() / (std::string(240, 'n') + ".json"), UiState{},
       "Settings could not be saved: File name too long"},
  };
  write_file(path, "{}");
  for (const Case& c : cases) {
    const auto saved = save_ui_settings(c.target, c.state);
    ASSERT_FALSE(saved.has_value()) << c.what;
    EXPECT_EQ(saved.error(), c.error) << c.what;
  }
  EXPECT_EQ(read_all(path), "{}");
  EXPECT_EQ(leftovers(dir.path()), "dangling ui.json ");
}

// A write that fails half way leaves no temporary file and the old text in place.
TEST(UiSettings, AFailedWriteRemovesItsTemporaryFile) {
  TempDir dir;
  const fs::path path = dir.path() / "ui.json";
  write_file(path, "{}");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto saved = save_ui_settings(path, UiState{});
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Settings could not be saved: File too large");
  EXPECT_EQ(read_all(path), "{}");
  EXPECT_EQ(leftovers(dir.path()), "ui.json ");
}

TEST(UiSettings, SaveCreatesTheFolderAndLoadGivesTheRecordBack) {
  TempDir dir;
  const fs::path path = dir.path() / "new" / "folder" / "ui.json";
  UiState state;
  state.window_maximized = true;
  state.recent_sessions = {"/x.tssn"};
  state.status = "not kept";
  ASSERT_TRUE(save_ui_settings(path, state).has_value());
  EXPECT_EQ(read_all(path), document(state));
  EXPECT_EQ(leftovers(path.parent_path()), "ui.json ");
  const auto back = load_ui_settings(path, true);
  ASSERT_TRUE(back.has_value() && back->has_value()) << back.error();
  state.status.clear();
  EXPECT_EQ(**back, state);
}

// A file that does not load is never replaced: it may hold what the user wants back.
TEST(UiSettings, AFileThatDoesNotLoadIsLeftByteForByteByTheSave) {
  TempDir dir;
  const fs::path path = dir.path() / "ui.json";
  const std::string damaged = "{\"ui_scale\": \"big\",\n \"theme\": \"light\"}";
  write_file(path, damaged);
  const auto saved = save_ui_settings(path, UiState{});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Settings could not be restored: invalid type: string \"big\", expected f32");
  EXPECT_EQ(read_all(path), damaged);
}

}  // namespace
