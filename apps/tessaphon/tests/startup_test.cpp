// The start-up road through the real executable: what a user or a launcher sees on the terminal,
// the exit status, and what is (or is not) left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_runner.hpp"

namespace fs = std::filesystem;
using tessaphon::test::read_all;
using tessaphon::test::run_tessaphon;
using tessaphon::test::tessaphon_executable;
using tessaphon::test::tessaphon_nightly_executable;
using tessaphon::test::TempDir;

namespace {

TEST(Startup, VersionAndHelpGoToStandardOutputWithStatusZero) {
  for (const char* flag : {"--version", "-V"}) {
    const auto r = run_tessaphon({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.out, "tessaphon 0.21.0 (linux x86_64)\n") << flag;
  }
  const auto help = run_tessaphon({"--help"});
  const auto h = run_tessaphon({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(help.out, h.out);
  EXPECT_NE(help.out.find("Opens Tessaphon with the given files"), std::string::npos);
  EXPECT_NE(help.out.find("Environment:\n  TESSAPHON_CONTROL_PORT"), std::string::npos);
}

TEST(Startup, UsageNamesTheProgramWhateverTheExecutableIsCalled) {
  TempDir dir;
  const auto renamed = dir.path() / "daw-renamed";
  fs::copy_file(tessaphon_executable(), renamed);
  const auto r = run_tessaphon({"--bogus"}, {}, renamed.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Usage: tessaphon"), std::string::npos) << r.err;
}

// Every launch-protocol refusal ends the process before logging starts: one line on standard
// error, status 2, and no settings folder or profile root created.
TEST(Startup, LaunchProtocolRefusals) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  TempDir dir;
  const std::string root = (dir.path() / "profile").string();
  const std::vector<Case> cases = {
      {{"--profile-root=/p", "a.wav"},
       "the nightly protocol requires separate literal selector/root argument tokens"},
      {{"a.wav", "--profile-root"}, "the profile selector/root needs a value"},
      {{"--launch-profile", "--profile-root", root, "--"}, "the profile selector/root needs a value"},
      {{"--launch-profile", "nightly-v1", "--launch-profile", "nightly-v1"},
       "the profile selector and root must each occur exactly once"},
      {{"--launch-profile", "nightly-v1", "--"},
       "--launch-profile and --profile-root must be supplied together"},
      {{"--launch-profile", "Nightly-v1", "--profile-root", root, "--"},
       "unsupported launch profile (expected nightly-v1)"},
      {{"--launch-profile", "nightly-v1", "--profile-root", root},
       "nightly-v1 accepts only its selector/root followed by -- and file names"},
      {{"x.tssn", "--launch-profile", "nightly-v1", "--profile-root", root, "--"},
       "nightly-v1 accepts only its selector/root followed by -- and file names"},
      {{"--launch-profile", "nightly-v1", "--profile-root", "relative/p", "--"},
       "the nightly profile root must be absolute and contain no parent traversal"},
      {{"--launch-profile", "nightly-v1", "--profile-root", "/a/../b", "--"},
       "the nightly profile root must be absolute and contain no parent traversal"},
#if !TESSAPHON_NIGHTLY_BUILD
      {{"--launch-profile", "nightly-v1", "--profile-root", root, "--", "a.wav"},
       "This is a stable Tessaphon build; nightly-v1 requires the nightly build"},
#endif
  };
  const auto settings = dir.path() / "settings";
  for (const auto& c : cases) {
    const auto r = run_tessaphon(c.args, {{"TESSAPHON_CONFIG_DIR", settings.string()}});
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, std::string("Tessaphon launch profile: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(settings)) << c.message;
    EXPECT_FALSE(fs::exists(root)) << c.message;
  }
}

// Control-address values that are refused end start-up with status 2 and the parser's layout;
// a value from the variable is attributed to the variable.
TEST(Startup, ControlAddressRefusals) {
  struct Case {
    std::vector<std::string> args;
    const char* env;  // TESSAPHON_CONTROL_PORT, or nullptr
    std::vector<const char*> expect_in_stderr;
  };
  const std::vector<Case> cases = {
      {{"--control", "65536"}, nullptr, {"65536", "--control <PORT>", "expected a port, 0-65535, or host:port"}},
      {{"--control", "-1"}, nullptr, {"-1", "--control <PORT>", "expected a port, 0-65535, or host:port"}},
      {{"--control", "+"}, nullptr, {"expected a port, 0-65535, or host:port"}},
      {{"--control", ""}, nullptr, {"expected a port, 0-65535, or host:port"}},
      {{"--control", ":8080"}, nullptr, {"expected a port, 0-65535, or host:port"}},
      {{"--control", "8080:"}, nullptr, {"expected a port, 0-65535, or host:port"}},
      {{"--control", "::1:8080"}, nullptr, {"expected a port, 0-65535, or host:port"}},
      {{"--control", "80 80"}, nullptr, {"expected a port, 0-65535, or host:port"}},
      {{"--control", "[::1]:8080"}, nullptr,
       {"[::1]:8080", "--control <PORT>",
        "the control server listens on 127.0.0.1 only: give a port, or host:port with a loopback "
        "host (127.0.0.1, localhost)"}},
      {{"--control", "LOCALHOST:8080"}, nullptr, {"LOCALHOST:8080", "127.0.0.1 only"}},
      {{"--control", "192.0.2.7:8080"}, nullptr, {"192.0.2.7:8080", "127.0.0.1 only"}},
      {{}, "word", {"TESSAPHON_CONTROL_PORT", "word", "expected a port, 0-65535, or host:port"}},
      {{"--control"}, nullptr, {"--control <PORT>"}},
      {{"--control", "1", "--control", "2"}, nullptr, {"--control <PORT>"}},
      {{"--demo", "--sample"}, nullptr, {"--demo"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    tessaphon::test::EnvChanges env = {{"TESSAPHON_CONFIG_DIR", (dir.path() / "s").string()}};
    if (c.env != nullptr) env.push_back({"TESSAPHON_CONTROL_PORT", c.env});
    const auto r = run_tessaphon(c.args, env);
    const std::string label = c.args.empty() ? std::string("env ") + c.env : c.args.back();
    EXPECT_EQ(r.status, 2) << label;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << label << "\n" << r.err;
    for (const char* piece : c.expect_in_stderr)
      EXPECT_NE(r.err.find(piece), std::string::npos) << label << " lacks " << piece << "\n" << r.err;
    EXPECT_NE(r.err.find("For more information, try '--help'."), std::string::npos) << label;
  }
}

}  // namespace

namespace {

// These runs have no display: start-up goes all the way to the window, which cannot open, so
// each ends with status 1 and one "Error: " line.

TEST(Startup, WithoutADisplayTheRunEndsWithStatusOneAndAnErrorLine) {
  TempDir dir;
  const auto r = run_tessaphon({"--no-audio"}, {{"TESSAPHON_CONFIG_DIR", (dir.path() / "s").string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\nError: Window("), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n"));
  EXPECT_EQ(r.out, "");
}

TEST(Startup, LogFileRotatesAcrossThreeRuns) {
  TempDir dir;
  const auto settings = dir.path() / "settings";
  const tessaphon::test::EnvChanges env = {{"TESSAPHON_CONFIG_DIR", settings.string()},
                                           {"TESSAPHON_LOG", "info"}};
  for (int run = 0; run < 3; ++run) {
    const auto r = run_tessaphon({"--no-audio", "--", "take-" + std::to_string(run) + ".wav"}, env);
    ASSERT_EQ(r.status, 1) << r.err;
  }
  const auto logs = settings / "logs";
  for (const char* name : {"tessaphon.log", "tessaphon.1.log", "tessaphon.2.log"}) {
    const std::string text = read_all(logs / name);
    // The version record was logged before the file opened and reached it among the early lines.
    EXPECT_NE(text.find("INFO  [main] tessaphon: Tessaphon 0.21.0 (linux x86_64)\n"), std::string::npos)
        << name << "\n" << text;
    EXPECT_NE(text.find("tessaphon: log file " + (logs / "tessaphon.log").string()), std::string::npos)
        << name;
  }
  EXPECT_FALSE(fs::exists(logs / "tessaphon.3.log"));
}

TEST(Startup, NoPrefsWritesNoLogFile) {
  TempDir dir;
  const auto settings = dir.path() / "settings";
  const auto r = run_tessaphon({}, {{"TESSAPHON_CONFIG_DIR", settings.string()},
                                    {"TESSAPHON_NO_PREFS", " On "}});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(settings / "logs"));
  EXPECT_NE(r.err.find("Tessaphon 0.21.0 (linux x86_64)"), std::string::npos) << r.err;
}

TEST(Startup, EmptySettingsOverrideMeansNoLogFileAndAWarning) {
  const auto r = run_tessaphon({}, {{"TESSAPHON_CONFIG_DIR", ""}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(" WARN  [main] tessaphon: no log file: no settings directory (profile "
                       "override is empty or platform configuration is unavailable)\n"),
            std::string::npos)
      << r.err;
}

TEST(Startup, UnknownSwitchWordIsWarnedOnceAndIgnored) {
  TempDir dir;
  const auto r = run_tessaphon({}, {{"TESSAPHON_CONFIG_DIR", (dir.path() / "s").string()},
                                    {"TESSAPHON_WAYLAND", "maybe"}});
  EXPECT_EQ(r.status, 1);
  const std::string warning =
      "tessaphon::switch: TESSAPHON_WAYLAND=\"maybe\" is not 1/on/true/yes or 0/off/false/no; "
      "using the default\n";
  const auto first = r.err.find(warning);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(warning, first + 1), std::string::npos);
}

TEST(Startup, NonUtf8FileNamesAreAccepted) {
  TempDir dir;
  const auto r = run_tessaphon({"caf\xE9.wav", "--no-audio"},
                               {{"TESSAPHON_CONFIG_DIR", (dir.path() / "s").string()}});
  EXPECT_EQ(r.status, 1) << r.err;
}

}  // namespace

namespace {

// The nightly flavour keeps its health record in the profile root; the finish step runs after
// the event loop even when the window never opened.
TEST(Startup, NightlyRunWithoutADisplayStillFinishesItsHealthRecord) {
  TempDir dir;
  const auto root = dir.path() / "profile";
  const std::vector<std::string> args = {"--launch-profile", "nightly-v1", "--profile-root",
                                         root.string(), "--"};
  const tessaphon::test::EnvChanges env = {{"HOME", (dir.path() / "home").string()}};

  const auto first = run_tessaphon(args, env, tessaphon_nightly_executable());
  EXPECT_EQ(first.status, 1) << first.err;
  EXPECT_NE(first.err.find("\nError: "), std::string::npos) << first.err;
  EXPECT_TRUE(fs::is_regular_file(root / "nightly-session.lock"));
  EXPECT_FALSE(fs::exists(root / "nightly-session.json"));  // a finished session leaves none
  EXPECT_TRUE(fs::exists(root / "logs" / "tessaphon.log"));  // the root is the settings folder

  // A state file left by a session that crashed: this run could not show the notice (no window),
  // so the finish keeps the file for the next start to report.
  std::ofstream(root / "nightly-session.json") << "{}";
  const auto second = run_tessaphon(args, env, tessaphon_nightly_executable());
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_EQ(read_all(root / "nightly-session.json"),
            R"({"channel":"nightly-v1","commit":null,"schema_version":1,"version":"0.21.0"})");
}

}  // namespace
