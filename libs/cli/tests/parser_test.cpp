#include <gtest/gtest.h>
#include "tessaphon/base/testing/scoped_env_var.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/cli/command.hpp"

namespace {

using namespace tessaphon::cli;
using tessaphon::base::testing::ScopedEnvVar;

std::expected<void, std::string> digits_only(std::string_view value) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::unexpected(std::string("digits only"));
  return {};
}

Command sample() {
  Command command("prog");
  command.about("Does things")
      .version("1.2")
      .arg(Arg::positional("files", "FILES").with_multiple_values().with_help("Files to read"))
      .arg(Arg::flag("demo", "demo").with_visible_alias("sample").with_help("Use the demo"))
      .arg(Arg::flag("quiet", "quiet"))
      .arg(
          Arg::option("port", "port", "PORT").with_negative_numbers().with_value_rule(digits_only));
  return command;
}

std::vector<std::string> argv(std::vector<std::string> words) {
  words.insert(words.begin(), "/usr/bin/whatever-name");
  return words;
}

struct Expect {
  std::vector<std::string> files;
  bool demo = false;
  std::optional<std::string> port;
};

TEST(CommandParse, MatchesOptionsAroundAndAfterPositionals) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    Expect expect;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"options between files", {"a", "--demo", "b"}, {{"a", "b"}, true, {}}},
      {"alias", {"--sample"}, {{}, true, {}}},
      {"option value as next word", {"--port", "80", "x"}, {{"x"}, false, "80"}},
      {"option value after =", {"x", "--port=080"}, {{"x"}, false, "080"}},
      {"-- ends options",
       {"a", "--", "-b", "--demo", "--"},
       {{"a", "-b", "--demo", "--"}, false, {}}},
      {"-- right after a flag", {"--demo", "--", "--port"}, {{"--port"}, true, {}}},
      {"non-UTF-8 file names verbatim",
       {"\xff\xfe.wav", "--", "\xc3("},
       {{"\xff\xfe.wav", "\xc3("}, false, {}}},
  };
  for (const Case& c : cases) {
    const auto words = argv(c.words);
    const auto matches = sample().parse(words);
    ASSERT_TRUE(matches.has_value()) << c.what << ": " << matches.error().render();
    EXPECT_EQ(matches->values("files"), c.expect.files) << c.what;
    EXPECT_EQ(matches->contains("demo"), c.expect.demo) << c.what;
    EXPECT_EQ(matches->value("port"), c.expect.port) << c.what;
    EXPECT_FALSE(matches->contains("quiet")) << c.what;
  }
}

TEST(CommandParse, RefusesWithKindAndContext) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    ErrorKind kind;
    const char* first_line;
    const char* tip;  // nullptr: no tip line
  };
  const Case cases[] = {
      {"unknown long",
       {"a", "--bogus"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '--bogus' found",
       "to pass '--bogus' as a value, use '-- --bogus'"},
      {"near miss",
       {"--dmeo"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '--dmeo' found",
       "a similar argument exists: '--demo'"},
      {"unknown long with value",
       {"--prot=8"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '--prot' found",
       "a similar argument exists: '--port'"},
      {"unknown short",
       {"-x"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '-x' found",
       "to pass '-x' as a value, use '-- -x'"},
      {"lone hyphen",
       {"-"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '-' found",
       "to pass '-' as a value, use '-- -'"},
      {"negative number where no option waits",
       {"-1"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '-1' found",
       "to pass '-1' as a value, use '-- -1'"},
      {"option at the end",
       {"--port"},
       ErrorKind::MissingValue,
       "error: a value is required for '--port <PORT>' but none was supplied",
       nullptr},
      {"option before another option",
       {"--port", "--demo"},
       ErrorKind::MissingValue,
       "error: a value is required for '--port <PORT>' but none was supplied",
       nullptr},
      {"option before --",
       {"--port", "--", "80"},
       ErrorKind::MissingValue,
       "error: a value is required for '--port <PORT>' but none was supplied",
       nullptr},
      {"hyphen word after an option is an option",
       {"--port", "-x"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '-x' found",
       "to pass '-x' as a value, use '-- -x'"},
      {"negative number is taken as the value",
       {"--port", "-1"},
       ErrorKind::ValueValidation,
       "error: invalid value '-1' for '--port <PORT>': digits only",
       nullptr},
      {"negative decimal is taken as the value",
       {"--port", "-0.5"},
       ErrorKind::ValueValidation,
       "error: invalid value '-0.5' for '--port <PORT>': digits only",
       nullptr},
      {"empty inline value",
       {"--port="},
       ErrorKind::ValueValidation,
       "error: invalid value '' for '--port <PORT>': digits only",
       nullptr},
      {"flag and its alias",
       {"--demo", "x", "--sample"},
       ErrorKind::ArgumentRepeated,
       "error: the argument '--demo' cannot be used multiple times",
       nullptr},
      {"option twice",
       {"--port", "1", "--port=2"},
       ErrorKind::ArgumentRepeated,
       "error: the argument '--port <PORT>' cannot be used multiple times",
       nullptr},
      {"flag with a value",
       {"--demo=yes"},
       ErrorKind::InvalidValue,
       "error: invalid value 'yes' for '--demo': the option takes no value",
       nullptr},
      {"option value not UTF-8",
       {"--port", "8\xff"},
       ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in the value of '--port <PORT>'",
       nullptr},
      {"inline value not UTF-8",
       {"--port=\xff"},
       ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in the value of '--port <PORT>'",
       nullptr},
      {"option name not UTF-8",
       {"--d\xffmo"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '--d\xef\xbf\xbdmo' found",
       "to pass '--d\xef\xbf\xbdmo' as a value, use '-- --d\xef\xbf\xbdmo'"},
      {"first problem wins over a later help",
       {"--bogus", "--help"},
       ErrorKind::UnknownArgument,
       "error: unexpected argument '--bogus' found",
       "to pass '--bogus' as a value, use '-- --bogus'"},
  };
  for (const Case& c : cases) {
    const auto words = argv(c.words);
    const auto matches = sample().parse(words);
    ASSERT_FALSE(matches.has_value()) << c.what;
    const Error& e = matches.error();
    EXPECT_EQ(e.kind, c.kind) << c.what << ": " << to_string(e.kind);
    const std::string text = e.render();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line) << c.what;
    const std::string* tip = e.find(ContextKind::Suggested);
    EXPECT_EQ(tip ? std::optional<std::string>(*tip) : std::nullopt,
              c.tip ? std::optional<std::string>(c.tip) : std::nullopt)
        << c.what;
    EXPECT_TRUE(e.use_stderr()) << c.what;
    EXPECT_EQ(e.exit_code(), 2) << c.what;
  }
}

TEST(CommandParse, RendersTheConventionalErrorLayout) {
  const auto words = argv({"--bogus"});
  EXPECT_EQ(sample().parse(words).error().render(),
            "error: unexpected argument '--bogus' found\n"
            "  tip: to pass '--bogus' as a value, use '-- --bogus'\n"
            "\n"
            "Usage: prog [OPTIONS] [FILES]...\n"
            "\n"
            "For more information, try '--help'.\n");
  const auto value = argv({"--port", "x"});
  EXPECT_EQ(sample().parse(value).error().render(),
            "error: invalid value 'x' for '--port <PORT>': digits only\n"
            "\n"
            "Usage: prog [OPTIONS] [FILES]...\n"
            "\n"
            "For more information, try '--help'.\n");
}

TEST(CommandParse, HelpAndVersionAreRequestsForStandardOutput) {
  const Command command = sample();
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"a", "--port", "1", "--help", "--bogus"}}) {
    const auto result = command.parse(argv(words));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::DisplayHelp);
    EXPECT_EQ(result.error().render(), command.help());
    EXPECT_FALSE(result.error().use_stderr());
    EXPECT_EQ(result.error().exit_code(), 0);
  }
  for (const char* word : {"-V", "--version"}) {
    const auto result = command.parse(argv({"x", word}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::DisplayVersion);
    EXPECT_EQ(result.error().render(), "prog 1.2\n");
    EXPECT_EQ(result.error().exit_code(), 0);
  }
  // Without a version there is no version option.
  Command bare("bare");
  for (const char* word : {"-V", "--version"}) {
    const auto result = bare.parse(argv({word}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::UnknownArgument) << word;
  }
}

TEST(CommandParse, PositionalsWithoutAPlaceAreUnexpected) {
  Command command("prog");
  command.arg(Arg::positional("one", "ONE"));
  const auto ok = command.parse(argv({"a"}));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->values("one"), std::vector<std::string>{"a"});
  const auto extra = command.parse(argv({"a", "b"}));
  ASSERT_FALSE(extra.has_value());
  EXPECT_EQ(extra.error().kind, ErrorKind::UnknownArgument);
  EXPECT_EQ(*extra.error().find(ContextKind::InvalidArg), "b");
}


constexpr const char* kVar = "TESSAPHON_CLI_TEST_PORT";

Command with_env_port() {
  Command command("prog");
  command.arg(Arg::option("port", "port", "PORT").with_env(kVar).with_value_rule(digits_only));
  return command;
}

TEST(CommandParse, EnvironmentFillsAnOptionLeftOut) {
  struct Case {
    const char* what;
    const char* env;  // nullptr: unset
    std::vector<std::string> words;
    std::optional<std::string> port;
    std::optional<ValueSource> source;
    std::optional<ErrorKind> error;
  };
  const Case cases[] = {
      {"unset", nullptr, {}, {}, {}, {}},
      {"set", "9000", {}, "9000", ValueSource::Environment, {}},
      {"command line wins", "9000", {"--port", "9100"}, "9100", ValueSource::CommandLine, {}},
      {"a bad variable is not looked at when the option is given",
       "abc",
       {"--port=1"},
       "1",
       ValueSource::CommandLine,
       {}},
      {"bad variable", "abc", {}, {}, {}, ErrorKind::ValueValidation},
      {"variable not UTF-8", "\xff", {}, {}, {}, ErrorKind::InvalidUtf8},
  };
  for (const Case& c : cases) {
    ScopedEnvVar env(kVar, c.env);
    const auto matches = with_env_port().parse(argv(c.words));
    if (c.error) {
      ASSERT_FALSE(matches.has_value()) << c.what;
      EXPECT_EQ(matches.error().kind, *c.error) << c.what;
      EXPECT_EQ(*matches.error().find(ContextKind::InvalidArg), "--port <PORT>") << c.what;
      continue;
    }
    ASSERT_TRUE(matches.has_value()) << c.what << ": " << matches.error().render();
    EXPECT_EQ(matches->value("port"), c.port) << c.what;
    EXPECT_EQ(matches->source("port"), c.source) << c.what;
  }
}

TEST(CommandParse, EnvironmentIsReadWhenTheArgumentIsBuilt) {
  ScopedEnvVar before(kVar, "1");
  const Command command = with_env_port();
  ScopedEnvVar after(kVar, "2");
  const auto matches = command.parse(argv({}));
  ASSERT_TRUE(matches.has_value());
  EXPECT_EQ(matches->value("port"), "1");
}

TEST(CommandParse, RemovedBindingIsNotRead) {
  ScopedEnvVar env(kVar, "1");
  Command command = with_env_port();
  command.mut_arg("port", [](Arg& arg) { arg.env.reset(); });
  const auto matches = command.parse(argv({}));
  ASSERT_TRUE(matches.has_value());
  EXPECT_FALSE(matches->contains("port"));
}

}  // namespace
