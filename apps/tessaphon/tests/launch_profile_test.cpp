#include "launch_profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "profile_test_support.hpp"
#include "settings_dir.hpp"

namespace tessaphon::app {

// Readable failures for plans and messages.
static void PrintTo(const std::expected<LaunchPlan, std::string>& value, std::ostream* out) {
  if (!value) {
    *out << "message \"" << value.error() << "\"";
    return;
  }
  *out << "plan [";
  for (const auto& arg : value->args) *out << " " << arg;
  *out << " ] root " << (value->profile_root ? *value->profile_root : "(none)");
}

namespace {

using testing::ScopedEnv;
using testing::TempFolder;
using Args = std::vector<std::string>;

const std::string root_traversal =
    "the nightly profile root must be absolute and contain no parent traversal";
const std::string overlap = "the nightly root must not overlap stable data or an installation";
const std::string portable =
    "the nightly root must not use a portable Tessaphon installation or its TessaphonData "
    "settings folder";

TEST(LaunchProfile, ReadsTheTokens) {
  struct Case {
    Args args;
    std::expected<LaunchPlan, std::string> expected;
  };
  const std::string separate =
      "the nightly protocol requires separate literal selector/root argument tokens";
  const std::string needs_value = "the profile selector/root needs a value";
  const std::string only =
      "nightly-v1 accepts only its selector/root followed by -- and file names";
  const Case cases[] = {
      {{}, LaunchPlan{}},
      {{"a.wav", "--demo"}, LaunchPlan{{"a.wav", "--demo"}, std::nullopt}},
      // Nothing after the separator is examined.
      {{"x", "--", "--profile-root=/p"},
       LaunchPlan{{"x", "--", "--profile-root=/p"}, std::nullopt}},
      {{"--profile-root=/p", "a.wav"}, std::unexpected(separate)},
      {{"a.wav", "--launch-profile=nightly-v1"}, std::unexpected(separate)},
      {{"--launch-profile", "nightly-v1", "--profile-root", "/p", "--", "a.wav", "b.wav"},
       LaunchPlan{{"--", "a.wav", "b.wav"}, "/p"}},
      {{"--profile-root", "/p", "--launch-profile", "nightly-v1", "--"}, LaunchPlan{{"--"}, "/p"}},
      {{"--launch-profile", "nightly-v1", "--profile-root", "/p", "--", "--launch-profile", "\xff"},
       LaunchPlan{{"--", "--launch-profile", "\xff"}, "/p"}},
      {{"--launch-profile", "nightly-v1", "--profile-root", "/p\xfe/./q", "--"},
       LaunchPlan{{"--"}, "/p\xfe/./q"}},
      {{"--launch-profile", "nightly-v1", "--profile-root", "/p"}, std::unexpected(only)},
      {{"a.wav", "--launch-profile", "nightly-v1", "--profile-root", "/p", "--"},
       std::unexpected(only)},
      {{"--launch-profile", "nightly-v1", "--launch-profile", "nightly-v1"},
       std::unexpected("the profile selector and root must each occur exactly once")},
      {{"--launch-profile", "--profile-root", "/p", "--"}, std::unexpected(needs_value)},
      {{"--launch-profile", "nightly-v1", "--profile-root"}, std::unexpected(needs_value)},
      {{"--launch-profile", "", "--profile-root", "/p", "--"}, std::unexpected(needs_value)},
      {{"--launch-profile", "nightly-v1", "--"},
       std::unexpected("--launch-profile and --profile-root must be supplied together")},
      // A single dash is a value; the selector check comes before the separator check.
      {{"--launch-profile", "-", "--profile-root", "/p"},
       std::unexpected("unsupported launch profile (expected nightly-v1)")},
      {{"--launch-profile", "Nightly-v1", "--profile-root", "/p", "--"},
       std::unexpected("unsupported launch profile (expected nightly-v1)")},
      {{"--launch-profile", "nightly-v1", "--profile-root", "p", "--"},
       std::unexpected(root_traversal)},
      {{"--launch-profile", "nightly-v1", "--profile-root", "/a/../b", "--"},
       std::unexpected(root_traversal)},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(parse_launch_profile(c.args), c.expected) << shown;
  }
}

TEST(LaunchProfile, StableBuildRefusesAProfileRoot) {
  const LaunchPlan with_root{{"--"}, "/p"};
  EXPECT_EQ(
      check_build_flavour(with_root, false),
      std::unexpected("This is a stable Tessaphon build; nightly-v1 requires the nightly build"));
  EXPECT_TRUE(check_build_flavour(with_root, true));
  EXPECT_TRUE(check_build_flavour(LaunchPlan{{"a.wav"}, std::nullopt}, false));
}

TEST(LaunchProfile, CellsAreSetOnce) {
  LaunchProfileCell profile;
  EXPECT_EQ(profile.get(), nullptr);
  EXPECT_TRUE(profile.select("/first"));
  EXPECT_EQ(profile.select("/second"), std::unexpected("the launch profile was already selected"));
  ASSERT_NE(profile.get(), nullptr);
  EXPECT_EQ(*profile.get(), "/first");

  LaunchProfileCell none;
  EXPECT_TRUE(none.select(std::nullopt));
  ASSERT_NE(none.get(), nullptr);
  EXPECT_EQ(*none.get(), std::nullopt);

  for (const bool nightly : {false, true}) {
    LaunchIdentityCell identity;
    EXPECT_EQ(identity.get(), LaunchIdentity::Unselected);
    EXPECT_TRUE(identity.select(nightly));
    EXPECT_EQ(identity.select(!nightly),
              std::unexpected("the window launch identity was already selected"));
    EXPECT_EQ(identity.get(), nightly ? LaunchIdentity::Nightly : LaunchIdentity::Stable);
  }
}

TEST(LaunchProfile, PathsOverlapByWholeComponents) {
  struct Case {
    const char* a;
    const char* b;
    bool overlap;
  };
  const Case cases[] = {
      {"/a", "/a", true},
      {"/a", "/a/b", true},
      {"/a/b", "/a", true},
      {"/", "/anything", true},
      {"/a/./b/", "/a//b", true},
      {"/a", "/ab", false},
      {"/a/b", "/a/c", false},
      {"/A", "/a", false},
      // Invalid bytes compare as U+FFFD, so these two collide.
      {"/a\xff", "/a\xfe", true},
  };
  for (const auto& c : cases) EXPECT_EQ(paths_overlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
}

TEST(LaunchProfile, ResolvesBoundariesThatDoNotExistYet) {
  TempFolder temp;
  ASSERT_EQ(::mkdir((temp / "real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((temp / "real").c_str(), (temp / "via").c_str()), 0);
  ASSERT_EQ(::symlink((temp / "nowhere").c_str(), (temp / "dangling").c_str()), 0);
  testing::write_file(temp / "file", "");

  EXPECT_EQ(resolve_profile_boundary(temp / "via/x/./y"), temp / "real/x/y");
  EXPECT_EQ(resolve_profile_boundary(temp / "dangling/x"),
            std::unexpected("cannot resolve the profile boundary: No such file or directory"));
  EXPECT_EQ(resolve_profile_boundary(temp / "file/x"),
            std::unexpected("cannot inspect the profile boundary: Not a directory"));
  EXPECT_EQ(resolve_profile_boundary("no-such-relative-folder-of-tessaphon"),
            std::unexpected("the profile root has no existing ancestor"));
}

// One validation run in a fresh temporary folder {T}: HOME is {T}/home and the executable is
// {T}/inst/bin/tessaphon unless the case says otherwise.
struct ValidationCase {
  const char* what;
  std::function<void(const TempFolder&, ScopedEnv&)> setup;
  const char* root = "{T}/nightly";
  const char* executable = "{T}/inst/bin/tessaphon";  // nullptr: cannot be read
  std::string message = {};                           // empty: the root is accepted
};

std::string expand(std::string_view text, const std::string& temp) {
  std::string out(text);
  if (auto at = out.find("{T}"); at != std::string::npos) out.replace(at, 3, temp);
  return out;
}

std::expected<LaunchPlan, std::string> run_case(const ValidationCase& c, const TempFolder& temp,
                                                ScopedEnv& env) {
  env.set("HOME", temp / "home");
  if (::mkdir((temp / "home").c_str(), 0755) != 0) return std::unexpected("test setup failed");
  if (c.setup) c.setup(temp, env);
  std::optional<std::string> exe;
  if (c.executable) exe = expand(c.executable, temp.path());
  return validate_nightly_profile(LaunchPlan{{"--", "a.wav"}, expand(c.root, temp.path())}, exe);
}

void make_dir(const std::string& path) {
  std::filesystem::create_directories(path);
}
void make_link(const std::string& target, const std::string& at) {
  ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
}

TEST(LaunchProfile, ValidatesTheRoot) {
  auto in_root = [](std::function<void(const std::string&)> fill) {
    return [fill](const TempFolder& t, ScopedEnv&) {
      make_dir(t / "nightly");
      fill(t / "nightly");
    };
  };
  const ValidationCase cases[] = {
      {"a fresh root below an existing folder", nullptr},
      {"relative root", nullptr, "nightly", "{T}/inst/bin/tessaphon", root_traversal},
      {"parent traversal", nullptr, "{T}/a/../nightly", "{T}/inst/bin/tessaphon", root_traversal},
      {"override variable set",
       [](const TempFolder& t, ScopedEnv& e) { e.set("TESSAPHON_CONFIG_DIR", t / "nightly"); },
       "{T}/nightly", "{T}/inst/bin/tessaphon",
       "nightly-v1 cannot be combined with TESSAPHON_CONFIG_DIR; pass --launch-profile "
       "nightly-v1 --profile-root <dir> -- instead"},
      {"empty override variable",
       [](const TempFolder&, ScopedEnv& e) { e.set("TESSAPHON_CONFIG_DIR", ""); }},
      {"another application's Flatpak",
       [](const TempFolder&, ScopedEnv& e) { e.set("FLATPAK_ID", "org.example.Other"); },
       "{T}/nightly", "{T}/inst/bin/tessaphon",
       "nightly-v1 native packages cannot inherit a Flatpak instance; launch through the native "
       "Launcher"},
      {"the stable Flatpak",
       [](const TempFolder&, ScopedEnv& e) { e.set("FLATPAK_ID", "com.vantor.tessaphon"); },
       "{T}/nightly", "{T}/inst/bin/tessaphon",
       "nightly-v1 native packages cannot inherit a Flatpak instance; launch through the native "
       "Launcher"},
      {"the nightly Flatpak",
       [](const TempFolder&, ScopedEnv& e) {
         e.set("FLATPAK_ID", "com.vantor.tessaphon.nightly");
       }},
      {"file-system root", nullptr, "/", "{T}/inst/bin/tessaphon", overlap},
      {"the stable settings folder", nullptr, "{T}/home/.config/tessaphon",
       "{T}/inst/bin/tessaphon", overlap},
      {"inside the stable settings folder", nullptr, "{T}/home/.config/tessaphon/n",
       "{T}/inst/bin/tessaphon", overlap},
      {"containing the stable settings folder", nullptr, "{T}/home", "{T}/inst/bin/tessaphon",
       overlap},
      {"sibling of the stable settings folder", nullptr, "{T}/home/.config/tessaphon-nightly"},
      {"inside the data folder named by XDG_DATA_HOME",
       [](const TempFolder& t, ScopedEnv& e) { e.set("XDG_DATA_HOME", t / "data"); },
       "{T}/data/tessaphon/n", "{T}/inst/bin/tessaphon", overlap},
      {"inside the stable Flatpak's data", nullptr, "{T}/home/.var/app/com.vantor.tessaphon/x",
       "{T}/inst/bin/tessaphon", overlap},
      {"inside the executable's folder", nullptr, "{T}/inst/bin/profile", "{T}/inst/bin/tessaphon",
       overlap},
      {"reaching stable data through a link",
       [](const TempFolder& t, ScopedEnv&) {
         make_dir(t / "home/.config/tessaphon");
         make_link(t / "home/.config/tessaphon", t / "lnk");
       },
       "{T}/lnk/n", "{T}/inst/bin/tessaphon", overlap},
      {"HOME unset although every XDG folder is set",
       [](const TempFolder& t, ScopedEnv& e) {
         e.unset("HOME");
         for (const char* v :
              {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
           e.set(v, t / v);
       },
       "{T}/nightly", "{T}/inst/bin/tessaphon", "cannot establish the stable HOME boundary"},
      {"relative XDG_DATA_HOME",
       [](const TempFolder&, ScopedEnv& e) { e.set("XDG_DATA_HOME", "d"); }, "{T}/nightly",
       "{T}/inst/bin/tessaphon", "XDG_DATA_HOME must be absolute and contain no parent traversal"},
      {"no executable path", nullptr, "{T}/nightly", nullptr,
       "cannot establish the installation boundary"},
      {"relative executable path", nullptr, "{T}/nightly", "bin/tessaphon",
       "the executable must be absolute and contain no parent traversal"},
      {"dangling link on the way",
       [](const TempFolder& t, ScopedEnv&) { make_link(t / "nowhere", t / "dangling"); },
       "{T}/dangling/n", "{T}/inst/bin/tessaphon",
       "cannot resolve the profile boundary: No such file or directory"},
      {"portable installation above the root",
       [](const TempFolder& t, ScopedEnv&) {
         make_dir(t / "port");
         testing::write_file(t / "port/portable.txt", "");
         testing::write_file(t / "port/tessaphon", "");
       },
       "{T}/port/n", "{T}/inst/bin/tessaphon", portable},
      {"marker above the root without an executable beside it",
       [](const TempFolder& t, ScopedEnv&) {
         make_dir(t / "port");
         testing::write_file(t / "port/portable.txt", "");
       },
       "{T}/port/n"},
      {"portable settings folder name", nullptr, "{T}/x/TessaphonData/n", "{T}/inst/bin/tessaphon",
       portable},
      {"marker in the root itself, even without an executable",
       in_root([](const std::string& r) { testing::write_file(r + "/portable.txt", ""); }),
       "{T}/nightly", nullptr, portable},
      {"a hard-linked file", in_root([](const std::string& r) {
         testing::write_file(r + "/a", "");
         ASSERT_EQ(::link((r + "/a").c_str(), (r + "/b").c_str()), 0);
       }),
       "{T}/nightly", "{T}/inst/bin/tessaphon", "the nightly profile file must not be shared"},
      {"single-link files of any name", in_root([](const std::string& r) {
         testing::write_file(r + "/nightly-session.json", "{}");
         testing::write_file(r + "/ui.json", "{}");
       })},
      {"a plain file named like a profile folder",
       in_root([](const std::string& r) { testing::write_file(r + "/LOGS", ""); }), "{T}/nightly",
       "{T}/inst/bin/tessaphon", "the nightly profile entry must be a directory"},
      {"a link leading outside",
       in_root([](const std::string& r) { make_link("/tmp", r + "/out"); }), "{T}/nightly",
       "{T}/inst/bin/tessaphon", "the nightly profile entry must stay inside its selected profile"},
      {"a link to the root itself",
       in_root([](const std::string& r) { make_link(".", r + "/self"); }), "{T}/nightly",
       "{T}/inst/bin/tessaphon", "the nightly profile entry must stay inside its selected profile"},
      {"a link to a folder inside", in_root([](const std::string& r) {
         make_dir(r + "/real");
         make_link(r + "/real", r + "/Autosave");
       })},
      {"a link to a file inside", in_root([](const std::string& r) {
         testing::write_file(r + "/file", "");
         make_link(r + "/file", r + "/alias");
       }),
       "{T}/nightly", "{T}/inst/bin/tessaphon", "the nightly profile entry must be a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    ScopedEnv env;
    const auto result = run_case(c, temp, env);
    if (c.message.empty()) {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(result->args, (Args{"--", "a.wav"}));
      EXPECT_EQ(result->profile_root,
                std::filesystem::canonical(expand(c.root, temp.path())).string());
    } else {
      EXPECT_EQ(result ? std::string("(accepted)") : result.error(), c.message);
    }
  }
}

TEST(LaunchProfile, CreatesTheRootPrivateAndGivesItsCanonicalPath) {
  TempFolder temp;
  ScopedEnv env;
  make_dir(temp / "home");
  make_dir(temp / "real");
  env.set("HOME", temp / "home");
  make_link(temp / "real", temp / "via");

  const mode_t old_mask = ::umask(022);
  const auto result =
      validate_nightly_profile(LaunchPlan{{"--"}, temp / "via/a/b"}, temp / "inst/tessaphon");
  ::umask(old_mask);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->profile_root, temp / "real/a/b");
  for (const char* made : {"real/a", "real/a/b"}) {
    struct stat st {};
    ASSERT_EQ(::stat((temp / made).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
  }
  // The write probe leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(temp / "real/a/b"));
}

TEST(LaunchProfile, UnwritableRootIsRefused) {
  TempFolder temp;
  ScopedEnv env;
  make_dir(temp / "home");
  make_dir(temp / "locked");
  env.set("HOME", temp / "home");
  ASSERT_EQ(::chmod((temp / "locked").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
  const bool ok = testing::run_unprivileged([&] {
    return validate_nightly_profile(LaunchPlan{{"--"}, temp / "locked"}, temp / "inst/tessaphon") ==
           std::unexpected<std::string>("the nightly profile is not writable: Permission denied");
  });
  EXPECT_TRUE(ok);
}

TEST(LaunchProfile, SubfolderChecks) {
  TempFolder temp;
  const std::string root = temp / "root";
  make_dir(root);
  testing::write_file(root + "/Presets", "");
  make_link("/tmp", root + "/Autosave");
  EXPECT_EQ(check_profile_subfolder(root, "Presets", "presets folder"),
            std::unexpected("the nightly presets folder must be a directory"));
  EXPECT_EQ(check_profile_subfolder(root, "Autosave", "autosave folder"),
            std::unexpected("the nightly autosave folder must stay inside its selected profile"));
  EXPECT_TRUE(check_profile_subfolder(root, "Missing", "presets folder"));
  EXPECT_EQ(check_profile_subfolder("root", "Presets", "presets folder"),
            std::unexpected(root_traversal));
  // A root that does not exist yet has nothing to check.
  EXPECT_TRUE(check_profile_entries(temp / "absent"));
}

// The start-up sequence sets the process-wide cells, so each run happens in a child process.
TEST(LaunchProfile, StartUpRecordsProfileAndIdentityOnce) {
  EXPECT_TRUE(testing::run_in_child([] {
    auto plan = run_launch_protocol({"a.wav", "--demo"});
    return plan == LaunchPlan{{"a.wav", "--demo"}, std::nullopt} && launch_profile() != nullptr &&
           *launch_profile() == std::nullopt && selected_profile_root() == std::nullopt &&
           launch_identity() == LaunchIdentity::Stable &&
           run_launch_protocol({}) ==
               std::unexpected<std::string>("the launch profile was already selected") &&
           select_launch_identity(true) ==
               std::unexpected<std::string>("the window launch identity was already selected");
  }));

  // A malformed protocol is reported as such in either flavour, before the flavour check.
  EXPECT_TRUE(testing::run_in_child([] {
    return run_launch_protocol({"--profile-root"}) ==
               std::unexpected<std::string>("the profile selector/root needs a value") &&
           launch_profile() == nullptr && launch_identity() == LaunchIdentity::Unselected;
  }));

  TempFolder temp;
  ScopedEnv env;
  make_dir(temp / "home");
  env.set("HOME", temp / "home");
  EXPECT_TRUE(testing::run_in_child([&] {
    auto plan = run_launch_protocol(
        {"--launch-profile", "nightly-v1", "--profile-root", temp / "nightly", "--", "a.wav"});
    if (!is_nightly_build())
      return plan == std::unexpected<std::string>(
                         "This is a stable Tessaphon build; nightly-v1 requires the nightly "
                         "build") &&
             launch_profile() == nullptr && !testing::exists_no_follow(temp / "nightly");
    return plan == LaunchPlan{{"--", "a.wav"}, temp / "nightly"} &&
           selected_profile_root() == temp / "nightly" &&
           launch_identity() == LaunchIdentity::Nightly &&
           resolve_settings_dir() == temp / "nightly";
  }));
}

TEST(LaunchProfile, PlanWithoutRootPassesValidationUntouched) {
  ScopedEnv env;  // even without HOME nothing is looked at
  const LaunchPlan plan{{"a.wav", "--demo"}, std::nullopt};
  EXPECT_EQ(validate_nightly_profile(plan, std::nullopt), plan);
}

}  // namespace
}  // namespace tessaphon::app
