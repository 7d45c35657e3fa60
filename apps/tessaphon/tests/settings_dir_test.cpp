#include "settings_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "profile_test_support.hpp"

namespace tessaphon::app {
namespace {

using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempFolder;

// "{T}" in a case's text stands for the case's temporary folder.
std::string expand(std::string_view text, const std::string& temp) {
  std::string out(text);
  if (auto at = out.find("{T}"); at != std::string::npos) out.replace(at, 3, temp);
  return out;
}

enum class Marker { None, File, Folder, LinkToFile };

TEST(SettingsDir, SearchOrder) {
  struct Case {
    const char* what;
    const char* profile_root;  // nullptr: none selected
    const char* config_dir;    // nullptr: unset
    Marker marker;
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: no settings folder
  };
  const Case cases[] = {
      {"override beats portable and XDG", nullptr, "{T}/a", Marker::File, "/x", "/home/u", "{T}/a"},
      {"relative override stays relative", nullptr, "rel/dir", Marker::None, nullptr, "/home/u",
       "rel/dir"},
      {"empty override means none", nullptr, "", Marker::File, "/x", "/home/u", nullptr},
      {"profile root beats everything", "{T}/profile", "{T}/a", Marker::File, "/x", "/home/u",
       "{T}/profile"},
      {"portable marker", nullptr, nullptr, Marker::File, "/x", "/home/u",
       "{T}/inst/TessaphonData"},
      {"a link to a marker file counts", nullptr, nullptr, Marker::LinkToFile, "/x", nullptr,
       "{T}/inst/TessaphonData"},
      {"a folder named like the marker does not", nullptr, nullptr, Marker::Folder, "/x", nullptr,
       "/x/tessaphon"},
      {"XDG configuration folder", nullptr, nullptr, Marker::None, "/x", "/home/u", "/x/tessaphon"},
      {"a relative XDG folder is passed over", nullptr, nullptr, Marker::None, "rel", "/home/u",
       "/home/u/.config/tessaphon"},
      {"an XDG folder that climbs is passed over", nullptr, nullptr, Marker::None, "/x/../y", "/home/u",
       "/home/u/.config/tessaphon"},
      {"a relative HOME gives none", nullptr, nullptr, Marker::None, "rel", "home/u", nullptr},
      {"empty XDG falls back to HOME", nullptr, nullptr, Marker::None, "", "/home/u",
       "/home/u/.config/tessaphon"},
      {"unset XDG falls back to HOME", nullptr, nullptr, Marker::None, nullptr, "/home/u",
       "/home/u/.config/tessaphon"},
      {"nothing to go on", nullptr, nullptr, Marker::None, "", nullptr, nullptr},
      {"empty HOME counts as unset", nullptr, nullptr, Marker::None, nullptr, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    ScopedEnv env;
    const std::string inst = temp / "inst";
    ASSERT_EQ(::mkdir(inst.c_str(), 0755), 0);
    const std::string marker = inst + "/portable.txt";
    switch (c.marker) {
      case Marker::None:
        break;
      case Marker::File:
        testing::write_file(marker, "anything");
        break;
      case Marker::Folder:
        ASSERT_EQ(::mkdir(marker.c_str(), 0755), 0);
        break;
      case Marker::LinkToFile:
        testing::write_file(temp / "elsewhere.txt", "");
        ASSERT_EQ(::symlink((temp / "elsewhere.txt").c_str(), marker.c_str()), 0);
        break;
    }
    if (c.config_dir) env.set("TESSAPHON_CONFIG_DIR", expand(c.config_dir, temp.path()));
    if (c.xdg) env.set("XDG_CONFIG_HOME", c.xdg);
    if (c.home) env.set("HOME", c.home);
    std::optional<std::string> root;
    if (c.profile_root) root = expand(c.profile_root, temp.path());

    const auto result = resolve_settings_dir(root, inst + "/tessaphon");
    if (c.expected == nullptr) {
      EXPECT_EQ(result, std::nullopt);
    } else {
      EXPECT_EQ(result, expand(c.expected, temp.path()));
    }
    // Only the portable folder is ever created by the search.
    EXPECT_FALSE(testing::exists_no_follow(temp / "a"));
    EXPECT_FALSE(testing::exists_no_follow(temp / "profile"));
  }
}

TEST(SettingsDir, PortableFolderIsCreatedAndLeftWithoutProbeFiles) {
  TempFolder temp;
  ScopedEnv env;
  ASSERT_EQ(::mkdir((temp / "inst").c_str(), 0755), 0);
  testing::write_file(temp / "inst/portable.txt", "");
  ASSERT_EQ(resolve_settings_dir(std::nullopt, temp / "inst/tessaphon"),
            temp / "inst/TessaphonData");
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(temp / "inst/TessaphonData", ec));
  EXPECT_FALSE(ec);
}

TEST(SettingsDir, UnwritablePortableFolderFallsBackToTheUserProfileWithOneWarning) {
  TempFolder temp;
  ScopedEnv env;
  LogCapture log;
  env.set("XDG_CONFIG_HOME", "/x");
  const std::string inst = temp / "inst";
  ASSERT_EQ(::mkdir(inst.c_str(), 0755), 0);
  testing::write_file(inst + "/portable.txt", "");
  ASSERT_EQ(::chmod(inst.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);

  const bool ok = testing::run_unprivileged([&] {
    if (resolve_settings_dir(std::nullopt, inst + "/tessaphon") != "/x/tessaphon") return false;
    if (!log.active()) return true;
    const auto records = log.records();
    return records.size() == 1 && records[0].level == log::Level::Warn &&
           records[0].target == "tessaphon::config" &&
           records[0].message == "portable mode: " + inst +
                                     "/TessaphonData can't be written (Permission denied); using "
                                     "the user profile instead";
  });
  EXPECT_TRUE(ok);
}

TEST(SettingsDir, PortableMarkerIsJudgedWithoutFollowingLinks) {
  TempFolder temp;
  const std::string file_dir = temp / "file", link_dir = temp / "link", dir_dir = temp / "dir";
  for (const auto& d : {file_dir, link_dir, dir_dir}) ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  testing::write_file(file_dir + "/portable.txt", "");
  ASSERT_EQ(::symlink((file_dir + "/portable.txt").c_str(), (link_dir + "/portable.txt").c_str()),
            0);
  ASSERT_EQ(::mkdir((dir_dir + "/portable.txt").c_str(), 0755), 0);

  EXPECT_EQ(find_portable_marker(file_dir), file_dir + "/portable.txt");
  EXPECT_EQ(find_portable_marker(link_dir), std::nullopt);
  EXPECT_EQ(find_portable_marker(dir_dir), std::nullopt);
  EXPECT_EQ(find_portable_marker(temp / "missing"), std::nullopt);
}

TEST(SettingsDir, WriteProbeSkipsTakenNamesAndGivesUpAfterEight) {
  TempFolder temp;
  const std::string pid = std::to_string(::getpid());
  auto probe_name = [&](const std::string& dir, int n) {
    return dir + "/.write-test-" + pid + "-" + std::to_string(n);
  };

  const std::string some = temp / "some/nested";
  ASSERT_TRUE(create_dir_all(some, 0755));
  for (int n = 0; n < 3; ++n) testing::write_file(probe_name(some, n), "old");
  EXPECT_TRUE(probe_writable_dir(some));
  for (int n = 0; n < 3; ++n) EXPECT_EQ(testing::read_file(probe_name(some, n)), "old");
  EXPECT_FALSE(testing::exists_no_follow(probe_name(some, 3)));

  const std::string full = temp / "full";
  ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
  for (int n = 0; n < 8; ++n) testing::write_file(probe_name(full, n), "");
  EXPECT_EQ(probe_writable_dir(full), std::unexpected(IoError{EEXIST, "no free write-probe name"}));

  // The probe creates the folder with its missing parents.
  EXPECT_TRUE(probe_writable_dir(temp / "new/a/b"));
  struct stat st {};
  EXPECT_EQ(::stat((temp / "new/a/b").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // A plain file where the folder should be is that system error.
  testing::write_file(temp / "plain", "");
  EXPECT_EQ(probe_writable_dir(temp / "plain").error().code, EEXIST);
}

TEST(SettingsDir, RequiredEnvDirAndBaseFolders) {
  struct Case {
    const char* home;  // nullptr: unset
    const char* xdg_config;
    const char* xdg_data;
    std::expected<std::vector<std::string>, std::string> expected;
  };
  using List = std::vector<std::string>;
  const std::string traversal = " must be absolute and contain no parent traversal";
  const Case cases[] = {
      {"/h", nullptr, nullptr,
       List{"/h/.config/tessaphon", "/h/.local/share/tessaphon", "/h/.cache/tessaphon",
            "/h/.local/state/tessaphon"}},
      {"/h", "/c", "",
       List{"/c/tessaphon", "/h/.local/share/tessaphon", "/h/.cache/tessaphon",
            "/h/.local/state/tessaphon"}},
      {nullptr, nullptr, nullptr, std::unexpected("cannot establish the stable HOME boundary")},
      {"", nullptr, nullptr, std::unexpected("cannot establish the stable HOME boundary")},
      {"home/u", nullptr, nullptr, std::unexpected("HOME" + traversal)},
      {"/home/../u", nullptr, nullptr, std::unexpected("HOME" + traversal)},
      {"/h", "rel", "/d", std::unexpected("XDG_CONFIG_HOME" + traversal)},
      {"/h", "/c", "/d/../e", std::unexpected("XDG_DATA_HOME" + traversal)},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    if (c.home) env.set("HOME", c.home);
    if (c.xdg_config) env.set("XDG_CONFIG_HOME", c.xdg_config);
    if (c.xdg_data) env.set("XDG_DATA_HOME", c.xdg_data);
    EXPECT_EQ(app_folders(user_base_folders), c.expected)
        << (c.home ? c.home : "(unset)") << " " << (c.xdg_config ? c.xdg_config : "(unset)");
  }

  ScopedEnv env;
  env.set("HOME", "/a/./b");
  EXPECT_EQ(required_env_dir("HOME"), "/a/./b");
}

}  // namespace
}  // namespace tessaphon::app
