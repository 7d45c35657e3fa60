#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tessaphon/cli/command.hpp"

namespace {

using namespace tessaphon::cli;

constexpr const char* kVar = "TESSAPHON_CLI_HELP_TEST";

Command sample() {
  Command command("prog");
  command.about("Does things")
      .version("1.2")
      .after_help("Environment:\n  X  An example")
      .arg(Arg::positional("files", "FILES").with_multiple_values().with_help("Files to read"))
      .arg(Arg::flag("demo", "demo")
               .with_visible_alias("sample")
               .with_visible_alias("example")
               .with_help("Use the demo"))
      .arg(Arg::flag("quiet", "quiet"))
      .arg(Arg::option("port", "port", "PORT").with_env(kVar).with_help("Listen here"));
  return command;
}

TEST(CommandHelp, LaysOutSectionsWithAlignedTexts) {
  ::setenv(kVar, "8080", 1);
  const std::string help = sample().help();
  ::unsetenv(kVar);
  EXPECT_EQ(help,
            "Does things\n"
            "\n"
            "Usage: prog [OPTIONS] [FILES]...\n"
            "\n"
            "Arguments:\n"
            "  [FILES]...  Files to read\n"
            "\n"
            "Options:\n"
            "      --demo         Use the demo [aliases: --sample, --example]\n"
            "      --quiet\n"
            "      --port <PORT>  Listen here [env: TESSAPHON_CLI_HELP_TEST=8080]\n"
            "  -h, --help         Print help\n"
            "  -V, --version      Print version\n"
            "\n"
            "Environment:\n"
            "  X  An example\n");
}

TEST(CommandHelp, ShowsAnUnsetBindingEmptyAndARemovedOneNotAtAll) {
  ::unsetenv(kVar);
  Command command = sample();
  EXPECT_NE(command.help().find("Listen here [env: TESSAPHON_CLI_HELP_TEST=]\n"),
            std::string::npos);
  command.mut_arg("port", [](Arg& arg) { arg.env.reset(); });
  EXPECT_NE(command.help().find("Listen here\n"), std::string::npos);
  EXPECT_EQ(command.help().find("[env:"), std::string::npos);
}

TEST(CommandHelp, NoLineEndsInBlanks) {
  Command bare("bare");
  bare.arg(Arg::flag("x", "x"));
  for (const Command& command : {sample(), bare}) {
    std::istringstream lines(command.help());
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "'" << line << "'";
  }
  EXPECT_EQ(bare.help(),
            "Usage: bare [OPTIONS]\n\nOptions:\n      --x\n  -h, --help  Print help\n");
}

}  // namespace
