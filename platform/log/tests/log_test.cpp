#include "tessaphon/log/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessaphon::log;

struct Capture : Logger {
  std::vector<std::string> lines;
  bool enabled(Level, std::string_view target) const override { return target != "muted"; }
  void log(const Record& r) override {
    lines.push_back(std::string(level_name(r.level)) + " " + std::string(r.target) + ": " +
                    fmt::vformat(r.format, r.args));
  }
  void flush() override {}
};

// The facade is process-wide: one test installs the logger and checks every path through it.
TEST(LogFacade, RoutesRecordsThroughTheOneInstalledLogger) {
  static Capture capture;
  Capture other;
  info("t", "before install");  // no logger yet: dropped
  ASSERT_TRUE(set_logger(&capture));
  EXPECT_FALSE(set_logger(&other));
  set_max_level(LevelFilter::Info);
  info("tessaphon::config", "value {} of {}", 3, "x");
  debug("tessaphon::config", "too verbose");
  warn("muted", "the logger's own filter says no");
  error("tessaphon", "bad");
  EXPECT_EQ(capture.lines,
            (std::vector<std::string>{"INFO tessaphon::config: value 3 of x", "ERROR tessaphon: bad"}));
}

}  // namespace
