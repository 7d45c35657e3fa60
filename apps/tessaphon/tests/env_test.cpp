#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "env.hpp"

namespace {

using namespace tessaphon::app;

TEST(EnvironmentHelp, DocumentsEveryVariableInOneColumn) {
  const std::string help = environment_help();
  EXPECT_EQ(help,
            "Environment:\n"
            "  TESSAPHON_CONTROL_PORT      The --control fallback: a port or host:port, ignored "
            "for another host\n"
            "  TESSAPHON_CONFIG_DIR        The settings folder (ui.json, Autosave, Presets, logs); "
            "empty: none "
            "(unlike the others, where empty counts as unset)\n"
            "  TESSAPHON_NO_PREFS          1 doesn't read or write preferences and logs to stderr "
            "only; 0 or unset "
            "is off\n"
            "  TESSAPHON_NO_SYSTEM_FONTS   1 uses the built-in fonts only; 0 or unset is off\n"
            "  TESSAPHON_WAYLAND           Linux: 1 keeps the native Wayland backend instead of "
            "XWayland; 0 or "
            "unset is off\n"
            "  TESSAPHON_LOG               The log filter, such as \"debug\" or "
            "\"warn,tessaphon_mix=trace\"\n"
            "  The on/off variables take 1/on/true/yes or 0/off/false/no, in any case; any other "
            "value is\n"
            "  ignored with a warning in the log.");
  // Every description starts after the same 30 characters.
  std::istringstream lines(help);
  std::string line;
  std::getline(lines, line);
  for (int row = 0; row < 6 && std::getline(lines, line); ++row) {
    EXPECT_EQ(line.substr(0, 12), "  TESSAPHON_") << line;
    EXPECT_EQ(line.substr(28, 2), "  ") << line;
    EXPECT_NE(line[30], ' ') << line;
  }
}

class LogFilterEnv {
 public:
  explicit LogFilterEnv(const char* value) {
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value)
      ::setenv(kName, value, 1);
    else
      ::unsetenv(kName);
  }
  ~LogFilterEnv() {
    if (old_)
      ::setenv(kName, old_->c_str(), 1);
    else
      ::unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "TESSAPHON_LOG";
  std::optional<std::string> old_;
};

TEST(LogFilterFromEnv, HandsOverAnyNonBlankUtf8ValueUntouched) {
  struct Case {
    const char* env;
    std::optional<std::string> filter;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\t\xe3\x80\x80\n", std::nullopt},
      {"debug\xff", std::nullopt},
      {" debug ", " debug "},
      {"warn,tessaphon_mix=trace", "warn,tessaphon_mix=trace"},
  };
  for (const Case& c : cases) {
    LogFilterEnv env(c.env);
    EXPECT_EQ(log_filter_from_env(), c.filter) << (c.env ? c.env : "unset");
  }
}

}  // namespace
