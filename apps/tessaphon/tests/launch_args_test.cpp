#include <gtest/gtest.h>
#include "tessaphon/base/testing/scoped_env_var.hpp"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "env.hpp"
#include "launch_args.hpp"

namespace {

using namespace tessaphon;
using app::LaunchArgs;


std::expected<LaunchArgs, cli::Error> launch(std::vector<std::string> args,
                                             const char* env = nullptr, bool nightly = false) {
  base::testing::ScopedEnvVar scoped("TESSAPHON_CONTROL_PORT", env);
  return app::parse_launch_args(app::build_cli(nightly), std::move(args));
}

LaunchArgs expect(std::vector<std::string> files, bool demo = false, bool no_audio = false,
                  std::optional<std::uint16_t> port = std::nullopt) {
  return LaunchArgs{std::move(files), demo, no_audio, port};
}

TEST(LaunchArgs, TurnsTheArgumentListIntoLaunchArgs) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* env;
    bool nightly;
    LaunchArgs expected;
  };
  const Case cases[] = {
      {"nothing", {}, nullptr, false, expect({})},
      {"-- protects hyphen names",
       {"a.tssn", "--", "-b.wav", "--demo"},
       nullptr,
       false,
       expect({"a.tssn", "-b.wav", "--demo"})},
      {"alias", {"--sample"}, nullptr, false, expect({}, true)},
      {"options between files",
       {"a.wav", "--no-audio", "b.mid"},
       nullptr,
       false,
       expect({"a.wav", "b.mid"}, false, true)},
      {"all together",
       {"--demo", "x", "--control=0", "--no-audio"},
       nullptr,
       false,
       expect({"x"}, true, true, 0)},
      {"launcher argument dropped", {"-psn_0_12345", "a.wav"}, nullptr, false, expect({"a.wav"})},
      {"shortest launcher argument", {"a.wav", "-psn_"}, nullptr, false, expect({"a.wav"})},
      {"launcher argument after --",
       {"a.wav", "--", "-psn_0_1"},
       nullptr,
       false,
       expect({"a.wav", "-psn_0_1"})},
      {"non-UTF-8 file name",
       {"caf\xe9.wav", "--", "\xff"},
       nullptr,
       false,
       expect({"caf\xe9.wav", "\xff"})},
      {"control port", {"--control", "0"}, nullptr, false, expect({}, false, false, 0)},
      {"control with loopback host",
       {"--control", "localhost:08080"},
       nullptr,
       false,
       expect({}, false, false, 8080)},
      {"variable", {}, "9000", false, expect({}, false, false, 9000)},
      {"option wins over the variable",
       {"--control", "9100"},
       "9000",
       false,
       expect({}, false, false, 9100)},
      {"blank variable", {}, " \t ", false, expect({})},
      {"variable names another host", {"a"}, "192.0.2.1:9000", false, expect({"a"})},
      {"nightly ignores the variable", {"--", "a"}, "9000", true, expect({"a"})},
      {"nightly ignores even a bad variable", {"--", "a"}, "word", true, expect({"a"})},
  };
  for (const Case& c : cases) {
    const auto parsed = launch(c.args, c.env, c.nightly);
    ASSERT_TRUE(parsed.has_value()) << c.what << ": " << parsed.error().render();
    EXPECT_EQ(*parsed, c.expected) << c.what;
  }
}

TEST(LaunchArgs, RefusalsRenderForStandardErrorWithStatus2) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* env;
    cli::ErrorKind kind;
    const char* first_line;
  };
  const Case cases[] = {
      {"unknown option",
       {"--bogus"},
       nullptr,
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument '--bogus' found"},
      {"too short for a launcher argument",
       {"-psn"},
       nullptr,
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument '-psn' found"},
      {"launcher-like but not UTF-8",
       {"-psn_\xff"},
       nullptr,
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument '-psn_\xef\xbf\xbd' found"},
      {"demo given twice",
       {"--demo", "--sample"},
       nullptr,
       cli::ErrorKind::ArgumentRepeated,
       "error: the argument '--demo' cannot be used multiple times"},
      {"control without value",
       {"--control"},
       nullptr,
       cli::ErrorKind::MissingValue,
       "error: a value is required for '--control <PORT>' but none was supplied"},
      {"control given twice",
       {"--control", "1", "--control=2"},
       nullptr,
       cli::ErrorKind::ArgumentRepeated,
       "error: the argument '--control <PORT>' cannot be used multiple times"},
      {"negative port",
       {"--control", "-1"},
       nullptr,
       cli::ErrorKind::ValueValidation,
       "error: invalid value '-1' for '--control <PORT>': expected a port, 0-65535, or host:port"},
      {"variable holds a word",
       {"a.wav"},
       "word",
       cli::ErrorKind::ValueValidation,
       "error: invalid value 'word' for 'TESSAPHON_CONTROL_PORT': expected a port, 0-65535, or "
       "host:port"},
      {"variable not UTF-8",
       {},
       "\xff",
       cli::ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in the value of 'TESSAPHON_CONTROL_PORT'"},
      {"another host on the command line",
       {"--control", "[::1]:8080"},
       nullptr,
       cli::ErrorKind::ValueValidation,
       "error: invalid value '[::1]:8080' for '--control <PORT>'"},
  };
  for (const Case& c : cases) {
    const auto parsed = launch(c.args, c.env);
    ASSERT_FALSE(parsed.has_value()) << c.what;
    const cli::Error& e = parsed.error();
    EXPECT_EQ(e.kind, c.kind) << c.what;
    const std::string text = e.render();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line) << c.what;
    // Whatever the executable is called, usage names the program.
    EXPECT_NE(
        text.find(
            "\nUsage: tessaphon [OPTIONS] [FILES]...\n\nFor more information, try '--help'.\n"),
        std::string::npos)
        << c.what;
    EXPECT_TRUE(e.use_stderr()) << c.what;
    EXPECT_EQ(e.exit_code(), 2) << c.what;
  }
}

TEST(LaunchArgs, AnotherHostOnTheCommandLineGetsALoopbackTip) {
  const auto parsed = launch({"--control", "LOCALHOST:80"});
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().render(),
            "error: invalid value 'LOCALHOST:80' for '--control <PORT>'\n"
            "  tip: the control server listens on 127.0.0.1 only: give a port, or host:port with a "
            "loopback host "
            "(127.0.0.1, localhost)\n"
            "\n"
            "Usage: tessaphon [OPTIONS] [FILES]...\n"
            "\n"
            "For more information, try '--help'.\n");
}

std::string help_text(const char* env = nullptr, bool nightly = false,
                      const char* flag = "--help") {
  const auto parsed = launch({"a.wav", flag}, env, nightly);
  EXPECT_FALSE(parsed.has_value());
  if (parsed) return {};
  EXPECT_EQ(parsed.error().kind, cli::ErrorKind::DisplayHelp);
  EXPECT_FALSE(parsed.error().use_stderr());
  EXPECT_EQ(parsed.error().exit_code(), 0);
  return parsed.error().render();
}

TEST(LaunchArgs, HelpListsTheArgumentsAndTheEnvironment) {
  EXPECT_EQ(help_text(),
            "Opens Tessaphon with the given files\n"
            "\n"
            "Usage: tessaphon [OPTIONS] [FILES]...\n"
            "\n"
            "Arguments:\n"
            "  [FILES]...  Sessions, audio and MIDI files to open. Put `--` before a name that "
            "starts with `-`\n"
            "\n"
            "Options:\n"
            "      --demo            Start with the demo session [aliases: --sample]\n"
            "      --no-audio        Don't open an audio device\n"
            "      --control <PORT>  Start the localhost JSON-lines control server on this port (0 "
            "picks a free "
            "port and prints it) [env: TESSAPHON_CONTROL_PORT=]\n"
            "  -h, --help            Print help\n"
            "  -V, --version         Print version\n"
            "\n" +
                app::environment_help() + "\n");
  EXPECT_EQ(help_text(nullptr, false, "-h"), help_text());

  std::istringstream lines(help_text("9000"));
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "'" << line << "'";
}

TEST(LaunchArgs, HelpShowsTheVariableUnlessBlankOrNightly) {
  struct Case {
    const char* env;
    bool nightly;
    const char* shown;  // nullptr: no binding in help
  };
  const Case cases[] = {
      {nullptr, false, "[env: TESSAPHON_CONTROL_PORT=]"},
      {"9000", false, "[env: TESSAPHON_CONTROL_PORT=9000]"},
      {"word", false,
       "[env: TESSAPHON_CONTROL_PORT=word]"},  // help wins before the value is checked
      {"  ", false, nullptr},
      {"9000", true, nullptr},
      {nullptr, true, nullptr},
  };
  for (const Case& c : cases) {
    const std::string help = help_text(c.env, c.nightly);
    const std::string control_line = help.substr(
        help.find("      --control"), help.find("\n  -h") - help.find("      --control"));
    if (c.shown)
      EXPECT_TRUE(control_line.ends_with(std::string(") ") + c.shown)) << control_line;
    else
      EXPECT_TRUE(control_line.ends_with("(0 picks a free port and prints it)")) << control_line;
    // The environment block after the options always documents the variable.
    EXPECT_NE(help.find("\n  TESSAPHON_CONTROL_PORT    "), std::string::npos);
  }
}

TEST(LaunchArgs, VersionTextIsFormattedOnce) {
  EXPECT_EQ(app::version_text(), "0.21.0 (linux x86_64)");
  EXPECT_EQ(&app::version_text(), &app::version_text());
  for (const char* flag : {"-V", "--version"}) {
    const auto parsed = launch({"a.wav", flag});
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().kind, cli::ErrorKind::DisplayVersion);
    EXPECT_EQ(parsed.error().render(), "tessaphon 0.21.0 (linux x86_64)\n");
    EXPECT_EQ(parsed.error().exit_code(), 0);
  }
}

}  // namespace
