#include <gtest/gtest.h>
#include "tessaphon/base/testing/scoped_env_var.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include "tessaphon/control_args/control_server_args.hpp"
#include "tessaphon/log/log.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::control_args;
using tessaphon::base::testing::ScopedEnvVar;

// This executable is the only user of the process's logger.
struct Capture : log::Logger {
  std::vector<std::string> lines;
  bool enabled(log::Level, std::string_view) const override { return true; }
  void log(const log::Record& r) override {
    lines.push_back(std::string(log::level_name(r.level)) + " " + std::string(r.target) + ": " +
                    fmt::vformat(r.format, r.args));
  }
  void flush() override {}
};

Capture& capture() {
  static Capture* installed = [] {
    auto* c = new Capture;
    log::set_logger(c);
    log::set_max_level(log::LevelFilter::Trace);
    return c;
  }();
  return *installed;
}


cli::Command command_with_control() {
  cli::Command command("tessaphon");
  command.arg(cli::Arg::flag("demo", "demo"));
  ControlServerArgs::augment(command);
  command.map_args(ignore_blank_env);
  return command;
}

std::expected<ControlServerArgs, cli::Error> parse(std::vector<std::string> words) {
  const cli::Command command = command_with_control();
  std::vector<std::string> argv{"tessaphon"};
  argv.insert(argv.end(), words.begin(), words.end());
  auto matches = command.parse(argv);
  if (!matches)
    return std::unexpected(attribute_env_errors(std::move(matches.error()), command, words));
  return ControlServerArgs::from_matches(*matches);
}

std::string first_line(const cli::Error& e) {
  const std::string text = e.render();
  return text.substr(0, text.find('\n'));
}

TEST(ControlServerArgs, TakesTheOptionOrElseTheVariable) {
  struct Case {
    const char* what;
    const char* env;
    std::vector<std::string> words;
    std::optional<ControlAddress> control;
    cli::ValueSource source;
  };
  const Case cases[] = {
      {"neither", nullptr, {}, {}, cli::ValueSource::CommandLine},
      {"option", nullptr, {"--control", "0"}, ControlAddress{{}, 0}, cli::ValueSource::CommandLine},
      {"option with =",
       nullptr,
       {"--control= 8080 "},
       ControlAddress{{}, 8080},
       cli::ValueSource::CommandLine},
      {"variable", "9000", {}, ControlAddress{{}, 9000}, cli::ValueSource::Environment},
      {"option wins",
       "9000",
       {"--control", "9100"},
       ControlAddress{{}, 9100},
       cli::ValueSource::CommandLine},
      {"option wins over a bad variable",
       "word",
       {"--control", "9100"},
       ControlAddress{{}, 9100},
       cli::ValueSource::CommandLine},
      {"empty variable", "", {}, {}, cli::ValueSource::CommandLine},
      {"blank variable", " \t\xe3\x80\x80", {}, {}, cli::ValueSource::CommandLine},
      {"variable with a host",
       "localhost:7",
       {},
       ControlAddress{"localhost", 7},
       cli::ValueSource::Environment},
  };
  for (const Case& c : cases) {
    ScopedEnvVar env("TESSAPHON_CONTROL_PORT", c.env);
    const auto group = parse(c.words);
    ASSERT_TRUE(group.has_value()) << c.what << ": " << group.error().render();
    EXPECT_EQ(group->control, c.control) << c.what;
    if (c.control) {
      EXPECT_EQ(group->control_source, c.source) << c.what;
    }
  }
}

TEST(ControlServerArgs, NamesTheVariableWhenItsValueIsRefused) {
  struct Case {
    const char* what;
    const char* env;
    std::vector<std::string> words;
    cli::ErrorKind kind;
    const char* first_line;
  };
  const Case cases[] = {
      {"variable holds a word",
       "word",
       {},
       cli::ErrorKind::ValueValidation,
       "error: invalid value 'word' for 'TESSAPHON_CONTROL_PORT': expected a port, 0-65535, or "
       "host:port"},
      {"variable not UTF-8",
       "80\xff",
       {},
       cli::ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in the value of 'TESSAPHON_CONTROL_PORT'"},
      {"option holds a word",
       nullptr,
       {"--control", "word"},
       cli::ErrorKind::ValueValidation,
       "error: invalid value 'word' for '--control <PORT>': expected a port, 0-65535, or "
       "host:port"},
      {"negative number is the option's value",
       nullptr,
       {"--control", "-1"},
       cli::ErrorKind::ValueValidation,
       "error: invalid value '-1' for '--control <PORT>': expected a port, 0-65535, or host:port"},
      {"value as written",
       nullptr,
       {"--control=65536 "},
       cli::ErrorKind::ValueValidation,
       "error: invalid value '65536 ' for '--control <PORT>': expected a port, 0-65535, or "
       "host:port"},
      {"empty value",
       "9000",
       {"--control", ""},
       cli::ErrorKind::ValueValidation,
       "error: invalid value '' for '--control <PORT>': expected a port, 0-65535, or host:port"},
      {"option value not UTF-8",
       nullptr,
       {"--control", "\xff"},
       cli::ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in the value of '--control <PORT>'"},
      {"hyphen word is an option",
       nullptr,
       {"--control", "-x"},
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument '-x' found"},
      {"missing value",
       "9000",
       {"--control"},
       cli::ErrorKind::MissingValue,
       "error: a value is required for '--control <PORT>' but none was supplied"},
      {"given twice",
       nullptr,
       {"--control", "1", "--control", "1"},
       cli::ErrorKind::ArgumentRepeated,
       "error: the argument '--control <PORT>' cannot be used multiple times"},
  };
  for (const Case& c : cases) {
    ScopedEnvVar env("TESSAPHON_CONTROL_PORT", c.env);
    const auto group = parse(c.words);
    ASSERT_FALSE(group.has_value()) << c.what;
    EXPECT_EQ(group.error().kind, c.kind) << c.what;
    EXPECT_EQ(first_line(group.error()), c.first_line) << c.what;
  }
}

TEST(ControlServerArgs, AttributionLooksAtTheArgumentListAndTheBinding) {
  ScopedEnvVar env("TESSAPHON_CONTROL_PORT", "word");
  const cli::Command bound = command_with_control();
  cli::Command unbound = command_with_control();
  unbound.mut_arg("control", [](cli::Arg& arg) { arg.env.reset(); });
  const cli::Error invalid{cli::ErrorKind::ValueValidation,
                           {{cli::ContextKind::InvalidArg, "--control <PORT>"},
                            {cli::ContextKind::PriorArg, "--control <PORT>"},
                            {cli::ContextKind::InvalidValue, "--control <PORT>"}},
                           {}};
  struct Case {
    const char* what;
    const cli::Command* command;
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {"from the variable", &bound, {"a.wav"}, "TESSAPHON_CONTROL_PORT"},
      {"a longer option name is another option", &bound, {"--controls"}, "TESSAPHON_CONTROL_PORT"},
      {"a non-UTF-8 word is not looked at", &bound, {"--control\xff"}, "TESSAPHON_CONTROL_PORT"},
      {"option given", &bound, {"--control", "x"}, "--control <PORT>"},
      {"option given with =", &bound, {"--control=x"}, "--control <PORT>"},
      {"no binding", &unbound, {}, "--control <PORT>"},
  };
  for (const Case& c : cases) {
    const cli::Error out = attribute_env_errors(invalid, *c.command, c.args);
    EXPECT_EQ(*out.find(cli::ContextKind::InvalidArg), c.named) << c.what;
    EXPECT_EQ(*out.find(cli::ContextKind::PriorArg), c.named) << c.what;
    EXPECT_EQ(*out.find(cli::ContextKind::InvalidValue), "--control <PORT>")
        << c.what;  // values are left alone
  }
  const cli::Error unknown{
      cli::ErrorKind::UnknownArgument, {{cli::ContextKind::InvalidArg, "--demo"}}, {}};
  EXPECT_EQ(attribute_env_errors(unknown, bound, {}), unknown);
}

TEST(ControlServerArgs, BlankVariableLosesItsBindingOtherwiseKeepsIt) {
  struct Case {
    const char* env;
    bool bound;
  };
  const Case cases[] = {{nullptr, true}, {"", false},    {" \n\t", false}, {"\xc2\x85", false},
                        {"9000", true},  {"\xff", true}, {"word", true}};
  for (const Case& c : cases) {
    ScopedEnvVar env("TESSAPHON_CONTROL_PORT", c.env);
    EXPECT_EQ(ignore_blank_env(ControlServerArgs::control_arg()).env.has_value(), c.bound)
        << (c.env ? c.env : "unset");
  }
  const cli::Arg plain = cli::Arg::flag("demo", "demo");
  EXPECT_FALSE(ignore_blank_env(plain).env.has_value());
}

TEST(ControlServerArgs, LoopbackRuleGivesThePortOrRefusesOtherHosts) {
  ScopedEnvVar env("TESSAPHON_CONTROL_PORT", nullptr);
  const cli::Command command = command_with_control();
  capture().lines.clear();
  struct Case {
    std::optional<ControlAddress> address;
    cli::ValueSource source;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {{}, cli::ValueSource::CommandLine, {}},
      {ControlAddress{{}, 0}, cli::ValueSource::CommandLine, 0},
      {ControlAddress{{}, 8080}, cli::ValueSource::Environment, 8080},
      {ControlAddress{"127.0.0.1", 8080}, cli::ValueSource::CommandLine, 8080},
      {ControlAddress{"localhost", 8080}, cli::ValueSource::Environment, 8080},
  };
  for (const Case& c : cases) {
    const auto port = resolve_control_port(c.address, c.source, command);
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(*port, c.port);
  }
  EXPECT_TRUE(capture().lines.empty());

  for (const char* host : {"[::1]", "LOCALHOST", "192.0.2.7", "127.0.0.2"}) {
    const ControlAddress address{host, 8080};
    const auto from_env = resolve_control_port(address, cli::ValueSource::Environment, command);
    ASSERT_TRUE(from_env.has_value()) << host;
    EXPECT_EQ(*from_env, std::nullopt) << host;
    ASSERT_EQ(capture().lines.size(), 1u) << host;
    EXPECT_EQ(capture().lines[0],
              "WARN tessaphon::launch_args: TESSAPHON_CONTROL_PORT=" + std::string(host) +
                  ":8080 names another host, so no control server starts: it listens on "
                  "127.0.0.1 only");
    capture().lines.clear();

    const auto from_line = resolve_control_port(address, cli::ValueSource::CommandLine, command);
    ASSERT_FALSE(from_line.has_value()) << host;
    EXPECT_TRUE(capture().lines.empty());
    EXPECT_EQ(from_line.error().kind, cli::ErrorKind::ValueValidation);
    EXPECT_EQ(from_line.error().render(), "error: invalid value '" + std::string(host) +
                                              ":8080' for '--control <PORT>'\n"
                                              "  tip: the control server listens on 127.0.0.1 "
                                              "only: give a port, or host:port with a loopback "
                                              "host (127.0.0.1, localhost)\n"
                                              "\n"
                                              "Usage: tessaphon [OPTIONS]\n"
                                              "\n"
                                              "For more information, try '--help'.\n");
  }
}

}  // namespace
