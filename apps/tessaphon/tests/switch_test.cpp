#include <gtest/gtest.h>
#include "tessaphon/base/testing/scoped_env_var.hpp"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "switch.hpp"
#include "tessaphon/log/capture.hpp"

namespace {

using namespace tessaphon;
using app::Switch;

struct Logged {
  std::string result;
  std::vector<std::string> records;  // "WARN target: message"
};

// Runs `fn` with the shared capture logger; nothing when another logger was installed first.
std::optional<Logged> run_logged(const std::function<std::string()>& fn) {
  log::CaptureLogger* capture = log::capture_logger();
  if (capture == nullptr) return std::nullopt;
  Logged logged;
  logged.result = fn();
  for (const auto& r : capture->records())
    logged.records.push_back(std::string(log::level_name(r.level)) + " " + r.target + ": " +
                             r.message);
  return logged;
}

constexpr const char* kTail = " is not 1/on/true/yes or 0/off/false/no; using the default";

TEST(SwitchValue, AcceptsTheEightWordsInAnyCase) {
  struct Case {
    const char* text;
    Switch expected;
    const char* warning;  // nullptr: no record
  };
  const Case cases[] = {
      {"1", Switch::On, nullptr},
      {"on", Switch::On, nullptr},
      {"True", Switch::On, nullptr},
      {" YES ", Switch::On, nullptr},
      {"\t On\n", Switch::On, nullptr},
      {"0", Switch::Off, nullptr},
      {"OFF", Switch::Off, nullptr},
      {"false", Switch::Off, nullptr},
      {"\xe3\x80\x80no\xc2\xa0", Switch::Off, nullptr},  // Unicode white space is trimmed too
      {"", Switch::Unset, nullptr},
      {"  \t", Switch::Unset, nullptr},
      {"maybe", Switch::Unset, "TESSAPHON_WAYLAND=\"maybe\""},
      {"y", Switch::Unset, "TESSAPHON_WAYLAND=\"y\""},
      {"enable", Switch::Unset, "TESSAPHON_WAYLAND=\"enable\""},
      {"2", Switch::Unset, "TESSAPHON_WAYLAND=\"2\""},
      {"1.0", Switch::Unset, "TESSAPHON_WAYLAND=\"1.0\""},
      {"o n", Switch::Unset, "TESSAPHON_WAYLAND=\"o n\""},
      {"\xc4\xb0", Switch::Unset, "TESSAPHON_WAYLAND=\"\xc4\xb0\""},  // only ASCII letters fold
      {" nope\t", Switch::Unset, "TESSAPHON_WAYLAND=\" nope\\t\""},  // the value as read, untrimmed
  };
  for (const Case& c : cases) {
    const auto logged = run_logged([&] {
      return std::string(to_string(app::parse_switch_value("TESSAPHON_WAYLAND", c.text)));
    });
    if (!logged) GTEST_SKIP() << "another logger is installed";
    EXPECT_EQ(logged->result, to_string(c.expected)) << c.text;
    if (c.warning)
      EXPECT_EQ(
          logged->records,
          std::vector<std::string>{"WARN tessaphon::switch: " + std::string(c.warning) + kTail})
          << c.text;
    else
      EXPECT_TRUE(logged->records.empty()) << c.text;
  }
}

TEST(SwitchValue, QuotesTheValueUnambiguously) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain words", "\"plain words\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {"\x01\x1b[31m\x7f", "\"\\u{1}\\u{1b}[31m\\u{7f}\""},
      {"\xc2\x85\xc2\xa0\xc2\xad", "\"\\u{85}\\u{a0}\\u{ad}\""},
      {"\xe2\x80\x8b\xe2\x80\xa8\xe2\x80\xae\xef\xbb\xbf",
       "\"\\u{200b}\\u{2028}\\u{202e}\\u{feff}\""},
      {"\xee\x80\x80\xef\xbf\xbf", "\"\\u{e000}\\u{ffff}\""},
      {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xef\xbf\xbd",
       "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xef\xbf\xbd\""},
      {"\xff", "\"\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) EXPECT_EQ(app::quoted_for_log(c.text), c.quoted) << c.text;
}


TEST(ReadEnvSwitch, ReadsTheVariableAndWarnsOncePerRead) {
  struct Case {
    const char* env;
    Switch expected;
    std::size_t records;
  };
  const Case cases[] = {
      {nullptr, Switch::Unset, 0}, {"", Switch::Unset, 0},      {" On ", Switch::On, 0},
      {"0", Switch::Off, 0},       {"maybe", Switch::Unset, 1}, {"\xff", Switch::Unset, 1},
  };
  for (const Case& c : cases) {
    base::testing::ScopedEnvVar env("TESSAPHON_NO_PREFS", c.env);
    const auto logged = run_logged(
        [] { return std::string(to_string(app::read_env_switch("TESSAPHON_NO_PREFS"))); });
    if (!logged) GTEST_SKIP() << "another logger is installed";
    EXPECT_EQ(logged->result, to_string(c.expected)) << (c.env ? c.env : "unset");
    EXPECT_EQ(logged->records.size(), c.records) << (c.env ? c.env : "unset");
  }
  base::testing::ScopedEnvVar env("TESSAPHON_NO_PREFS", "\xff");
  const auto logged =
      run_logged([] { return std::string(to_string(app::read_env_switch("TESSAPHON_NO_PREFS"))); });
  if (!logged) GTEST_SKIP() << "another logger is installed";
  EXPECT_EQ(logged->records,
            std::vector<std::string>{"WARN tessaphon::switch: TESSAPHON_NO_PREFS=\"\xef\xbf\xbd\"" +
                                     std::string(kTail)});
  // A name the system cannot take reads as unset.
  EXPECT_EQ(app::read_env_switch(std::string_view("TESSAPHON_NO_PREFS\0X", 20)), Switch::Unset);
}

}  // namespace
