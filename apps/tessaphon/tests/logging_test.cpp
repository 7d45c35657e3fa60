#include "logging.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/base/testing/counting_allocator.hpp"

namespace {

using namespace tessaphon::app;
using tessaphon::log::Level;
using tessaphon::log::LevelFilter;
using tessaphon::log::Record;
namespace fs = std::filesystem;

const std::string kLostLine =
    " more log records from the realtime audio thread were not written (only the first is kept)";

template <typename... Args>
void emit(Logger& logger, Level level, std::string_view target, fmt::format_string<Args...> format,
          Args&&... args) {
  logger.log(Record{level, target, format, fmt::make_format_args(args...)});
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The part of a line after the time stamp, which the tests cannot fix.
std::string after_time(const std::string& line) {
  static const std::regex stamp(R"(^\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
  EXPECT_TRUE(std::regex_search(line, stamp)) << line;
  return line.substr(20);
}

// A temporary folder and a logger whose echo goes to a file in it instead of standard error.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    echo_fd_ = ::open((dir_ / "echo").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(echo_fd_, 0);
  }
  void TearDown() override {
    ::close(echo_fd_);
    fs::remove_all(dir_);
  }

  Logger make_logger(std::string_view filter = kDefaultLogFilter) {
    return Logger(parse_log_filter(filter), echo_fd_);
  }
  std::string echo() const { return read_file(dir_ / "echo"); }
  fs::path logs() const { return dir_ / "settings" / "logs"; }

  fs::path dir_;
  int echo_fd_ = -1;
};

TEST(LogFilterParse, BuildsDefaultAndDirectives) {
  struct Case {
    const char* text;
    LogFilter expected;
  };
  const Case cases[] = {
      {"warn,tessaphon*=info", {LevelFilter::Warn, {{"tessaphon*", LevelFilter::Info}}}},
      {"debug", {LevelFilter::Debug, {}}},
      {"tessaphon_mix", {LevelFilter::Error, {{"tessaphon_mix", LevelFilter::Trace}}}},
      {"info, WARN", {LevelFilter::Warn, {}}},
      {" a = DeBuG ,b=off",
       {LevelFilter::Error, {{"a", LevelFilter::Debug}, {"b", LevelFilter::Off}}}},
      {"\xE3\x80\x80trace\xC2\xA0", {LevelFilter::Trace, {}}},
      // Nothing before or after "=", a word that is no level, empty pieces: all skipped.
      {"=info,tessaphon=,x=verbose,, ,", {LevelFilter::Error, {}}},
      {"", {LevelFilter::Error, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_log_filter(c.text), c.expected) << c.text;
}

TEST(LogFilterParse, MaximumLevelIsTheMostVerbose) {
  EXPECT_EQ(most_verbose_level(parse_log_filter(kDefaultLogFilter)), LevelFilter::Info);
  EXPECT_EQ(most_verbose_level(parse_log_filter("off,tessaphon")), LevelFilter::Trace);
  EXPECT_EQ(most_verbose_level(parse_log_filter("nonsense=loud")), LevelFilter::Error);
}

TEST(LogFilterEnabled, LongestNameWinsAndLaterBreaksTies) {
  struct Case {
    const char* filter;
    Level level;
    const char* target;
    bool passes;
  };
  const Case cases[] = {
      {"debug", Level::Debug, "anything::at_all", true},
      {"debug", Level::Trace, "anything", false},
      {"tessaphon_mix", Level::Trace, "tessaphon_mix", true},
      {"tessaphon_mix", Level::Trace, "tessaphon_mix::instances", true},
      {"tessaphon_mix", Level::Trace, "tessaphon_mixer", false},
      {"tessaphon_mix", Level::Warn, "tessaphon::config", false},
      {"tessaphon_mix", Level::Error, "tessaphon::config", true},
      {"tessaphon*=info,tessaphon=debug", Level::Debug, "tessaphon::config", false},
      {"tessaphon=info,tessaphon=debug", Level::Debug, "tessaphon::config", true},
      {"tessaphon=debug,tessaphon=info", Level::Debug, "tessaphon::config", false},
      {"tessaphon=debug", Level::Debug, "tessaphon_mix", false},
      {kDefaultLogFilter.data(), Level::Info, "tessaphon_playback::callback", true},
      {kDefaultLogFilter.data(), Level::Info, "tessaphonx", true},
      {kDefaultLogFilter.data(), Level::Debug, "tessaphon", false},
      {kDefaultLogFilter.data(), Level::Info, "other_lib::module", false},
      {kDefaultLogFilter.data(), Level::Warn, "other_lib::module", true},
      {"*=trace,off", Level::Trace, "x", true},
      {"off", Level::Error, "x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filter_enables(parse_log_filter(c.filter), c.level, c.target), c.passes)
        << c.filter << " / " << c.target;
}

TEST(LogLine, FormatsTimeLevelThreadTargetAndEscapedMessage) {
  const LogTime t{1709622489, 123'999'999};  // 2024-03-05 07:08:09.123999999 UTC
  struct Case {
    LogTime time;
    Level level;
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {t, Level::Warn, "plain", "03-05T07:08:09.123Z WARN  [main] tessaphon::config: plain\n"},
      {t, Level::Error, "x", "03-05T07:08:09.123Z ERROR [main] tessaphon::config: x\n"},
      {{1704067199, 999'999'999},
       Level::Trace,
       "x",
       "12-31T23:59:59.999Z TRACE [main] tessaphon::config: x\n"},
      {{-1, 0}, Level::Info, "x", "01-01T00:00:00.000Z INFO  [main] tessaphon::config: x\n"},
      {t, Level::Info, "a\tb\nc\n",
       "03-05T07:08:09.123Z INFO  [main] tessaphon::config: a\\tb\\nc\n"},
      {t, Level::Info, "x\n\n", "03-05T07:08:09.123Z INFO  [main] tessaphon::config: x\\n\n"},
      {t, Level::Info, "\r\x01\x1b\x7f\xC2\x85|\xC2\xA0|caf\xC3\xA9\xE2\x80\xA6",
       "03-05T07:08:09.123Z INFO  [main] tessaphon::config: "
       "\\r\\u{1}\\u{1b}\\u{7f}\\u{85}|\xC2\xA0|caf\xC3\xA9\xE2\x80\xA6\n"},
      {t, Level::Info, "bad\xFF",
       "03-05T07:08:09.123Z INFO  [main] tessaphon::config: bad\xEF\xBF\xBD\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_log_line(c.time, c.level, "main", "tessaphon::config", c.message), c.line)
        << c.message;
}

TEST_F(LoggerTest, EchoesOneLinePerRecordWithTheThreadsName) {
  Logger logger = make_logger();
  emit(logger, Level::Warn, "tessaphon::config", "a\tb\n{}\n", "c");
  emit(logger, Level::Debug, "tessaphon::config", "filtered out");
  std::thread([&] { emit(logger, Level::Info, "tessaphon", "unnamed"); }).join();
  std::thread([&] {
    tessaphon::base::set_current_thread_name("tessaphon-autosave");
    emit(logger, Level::Error, "tessaphon_autosave", "named");
  }).join();

  const auto lines = split_lines(echo());
  ASSERT_EQ(lines.size(), 3u) << echo();
  EXPECT_EQ(after_time(lines[0]), "WARN  [main] tessaphon::config: a\\tb\\nc");
  EXPECT_EQ(after_time(lines[1]), "INFO  [?] tessaphon: unnamed");
  EXPECT_EQ(after_time(lines[2]), "ERROR [tessaphon-autosave] tessaphon_autosave: named");
}

TEST_F(LoggerTest, EarlyLinesMoveIntoTheFileWithTheDroppedCount) {
  Logger logger = make_logger();
  for (int i = 1; i <= 513; ++i) emit(logger, Level::Warn, "tessaphon", "early {}", i);
  const auto path = open_log_file(logger, logs());
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, logs() / "tessaphon.log");
  emit(logger, Level::Warn, "tessaphon", "after");

  const auto lines = split_lines(read_file(*path));
  ASSERT_EQ(lines.size(), 514u);
  EXPECT_EQ(after_time(lines[0]), "WARN  [main] tessaphon: early 1");
  EXPECT_EQ(after_time(lines[511]), "WARN  [main] tessaphon: early 512");
  EXPECT_EQ(lines[512], "1 earlier log lines were dropped before the log file was opened");
  EXPECT_EQ(after_time(lines[513]), "WARN  [main] tessaphon: after");
  // Standard error saw every line, the 513th included, but not the note.
  EXPECT_EQ(split_lines(echo()).size(), 514u);
}

TEST_F(LoggerTest, FileStopsAtTheSizeLimitWhileStandardErrorGoesOn) {
  Logger logger = make_logger();
  ASSERT_TRUE(open_log_file(logger, logs()));
  const std::string big(1 << 20, 'x');
  for (int i = 0; i < 17; ++i) emit(logger, Level::Warn, "tessaphon", "{}", big);
  emit(logger, Level::Warn, "tessaphon", "last");

  const std::string file = read_file(logs() / "tessaphon.log");
  const std::string note =
      "log file reached 16777216 bytes; later records go to standard error only\n";
  ASSERT_TRUE(file.ends_with(note));
  const std::string before_note = file.substr(0, file.size() - note.size());
  EXPECT_LE(before_note.size(), kLogFileLimit);
  EXPECT_EQ(split_lines(before_note).size(), 15u);  // whole lines only
  EXPECT_TRUE(before_note.ends_with(big + "\n"));
  EXPECT_TRUE(echo().ends_with("WARN  [main] tessaphon: last\n"));
}

TEST_F(LoggerTest, AudioThreadKeepsTheFirstRecordAndCountsTheRest) {
  Logger logger = make_logger();
  std::thread([&] {
    tessaphon::base::set_audio_thread(true);
    emit(logger, Level::Trace, "tessaphon_playback::callback", "filtered, not counted");
    emit(logger, Level::Warn, "tessaphon_playback::callback", "xrun {} at {}", 1, "cycle");
    emit(logger, Level::Warn, "tessaphon_playback::callback", "xrun {}", 2);
    emit(logger, Level::Error, "tessaphon_playback::callback", "xrun {}", 3);
  }).join();
  EXPECT_EQ(echo(), "");  // nothing written from the audio thread itself

  // An ordinary record drains the slot before its own line.
  emit(logger, Level::Warn, "tessaphon", "ordinary");
  const auto lines = split_lines(echo());
  ASSERT_EQ(lines.size(), 3u) << echo();
  EXPECT_EQ(after_time(lines[0]), "WARN  [audio] tessaphon_playback::callback: xrun 1 at cycle");
  EXPECT_EQ(after_time(lines[1]), "WARN  [main] tessaphon::logging: 2" + kLostLine);
  EXPECT_EQ(after_time(lines[2]), "WARN  [main] tessaphon: ordinary");

  drain_realtime_records(logger);  // nothing left
  EXPECT_EQ(split_lines(echo()).size(), 3u);
}

TEST_F(LoggerTest, AudioThreadCutsLongTextAtACharacterBoundary) {
  Logger logger = make_logger("trace");
  std::string message = "a";
  for (int i = 0; i < 300; ++i) message += "\xC3\xA9";           // 601 bytes; byte 480 splits an é
  const std::string target = std::string(95, 't') + "\xC3\xA9";  // 97 bytes
  std::thread([&] {
    tessaphon::base::set_audio_thread(true);
    emit(logger, Level::Info, target, "{}", message);
  }).join();
  drain_realtime_records(logger);

  const auto lines = split_lines(echo());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(after_time(lines[0]), "INFO  [audio] " + std::string(95, 't') + ": " +
                                      message.substr(0, 479) + "\xE2\x80\xA6");
}

// Whatever the interleaving of parking and draining, every audio record is written once or
// counted once as lost, and none is left behind in the slot.
TEST_F(LoggerTest, ConcurrentDrainsAccountForEveryAudioRecord) {
  Logger logger = make_logger("trace");
  log_to_stderr_only(logger);
  constexpr int kRecords = 20000;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    tessaphon::base::set_audio_thread(true);
    for (int i = 0; i < kRecords; ++i) emit(logger, Level::Info, "tessaphon_playback", "r{}", i);
    done = true;
  });
  std::thread drainer([&] {
    while (!done) drain_realtime_records(logger);
  });
  while (!done) drain_realtime_records(logger);
  audio.join();
  drainer.join();
  drain_realtime_records(logger);

  long written = 0, lost = 0;
  for (const auto& line : split_lines(echo())) {
    const std::string rest = after_time(line);
    if (rest.starts_with("INFO  [audio] tessaphon_playback: r")) {
      ++written;
    } else {
      const auto at = rest.find(": ");
      ASSERT_TRUE(rest.ends_with(kLostLine)) << rest;
      lost += std::stol(rest.substr(at + 2));
    }
  }
  EXPECT_GE(written, 1);
  EXPECT_EQ(written + lost, kRecords);
}

TEST_F(LoggerTest, AudioThreadPathAllocatesNothing) {
  Logger logger = make_logger();
  const std::string long_text(1000, 'z');
  std::size_t counted = 1;
  std::thread([&] {
    tessaphon::base::set_audio_thread(true);
    const tessaphon::base::testing::AllocationCounter counter;
    const bool passes = logger.enabled(Level::Info, "tessaphon_playback::callback");
    const bool filtered = logger.enabled(Level::Debug, "tessaphon_playback::callback");
    emit(logger, Level::Debug, "tessaphon_playback::callback", "filtered {}", 0);
    emit(logger, Level::Warn, "tessaphon_playback::callback", "parked {} {} {:.3f}", 1, "two", 3.5);
    emit(logger, Level::Warn, "tessaphon_playback::callback", "lost {}", long_text);
    counted = counter.count();
    EXPECT_TRUE(passes);
    EXPECT_FALSE(filtered);
  }).join();
  EXPECT_EQ(counted, 0u);
  drain_realtime_records(logger);
  const auto lines = split_lines(echo());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(after_time(lines[0]), "WARN  [audio] tessaphon_playback::callback: parked 1 two 3.500");
  EXPECT_EQ(after_time(lines[1]), "WARN  [main] tessaphon::logging: 1" + kLostLine);
}

TEST_F(LoggerTest, RotationKeepsTwoOlderGenerations) {
  for (int run = 1; run <= 4; ++run) {
    Logger logger = make_logger();
    emit(logger, Level::Warn, "tessaphon", "run {}", run);
    ASSERT_TRUE(open_log_file(logger, logs()));
  }
  const auto only_record = [&](const char* name) {
    const auto lines = split_lines(read_file(logs() / name));
    return lines.size() == 1 ? after_time(lines[0]) : "lines: " + std::to_string(lines.size());
  };
  EXPECT_EQ(only_record("tessaphon.log"), "WARN  [main] tessaphon: run 4");
  EXPECT_EQ(only_record("tessaphon.1.log"), "WARN  [main] tessaphon: run 3");
  EXPECT_EQ(only_record("tessaphon.2.log"), "WARN  [main] tessaphon: run 2");
  EXPECT_EQ(std::distance(fs::directory_iterator(logs()), fs::directory_iterator()), 3);
}

TEST_F(LoggerTest, PlantedLinkIsNeverWrittenThrough) {
  fs::create_directories(logs());
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, logs() / "tessaphon.log");

  Logger logger = make_logger();
  ASSERT_TRUE(open_log_file(logger, logs()));
  emit(logger, Level::Warn, "tessaphon", "record");

  EXPECT_EQ(read_file(victim), "keep");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(logs() / "tessaphon.log")));
  EXPECT_TRUE(fs::is_symlink(logs() / "tessaphon.1.log"));  // rotated as a link, not followed
  EXPECT_TRUE(read_file(logs() / "tessaphon.log").ends_with("tessaphon: record\n"));
}

TEST_F(LoggerTest, FailedOpenFallsBackToStandardErrorOnly) {
  std::ofstream(dir_ / "not-a-folder") << "x";
  Logger logger = make_logger();
  emit(logger, Level::Warn, "tessaphon", "before");
  const auto result = open_log_file(logger, dir_ / "not-a-folder" / "logs");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (dir_ / "not-a-folder" / "logs").string() + ": Not a directory");

  // The early lines were discarded: a file opened later receives only what comes after.
  emit(logger, Level::Warn, "tessaphon", "after failure");
  ASSERT_TRUE(open_log_file(logger, logs()));
  emit(logger, Level::Warn, "tessaphon", "in file");
  const auto lines = split_lines(read_file(logs() / "tessaphon.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(after_time(lines[0]), "WARN  [main] tessaphon: in file");

  log_to_stderr_only(logger);
  emit(logger, Level::Warn, "tessaphon", "stderr only");
  EXPECT_EQ(split_lines(read_file(logs() / "tessaphon.log")).size(), 1u);
  EXPECT_TRUE(echo().ends_with("tessaphon: stderr only\n"));
}

TEST(InitLogging, InstallsOnceAndKeepsTheFirstFilter) {
  if (tessaphon::log::logger() != nullptr) GTEST_SKIP() << "a logger is already installed";
  Logger* logger = init_logging("tessaphon=debug, warn");
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ(tessaphon::log::logger(), logger);
  EXPECT_EQ(tessaphon::log::max_level(), LevelFilter::Debug);
  EXPECT_EQ(init_logging(std::nullopt), nullptr);
  EXPECT_EQ(logger->filter(), parse_log_filter("tessaphon=debug, warn"));
  EXPECT_EQ(tessaphon::log::max_level(), LevelFilter::Debug);
}

}  // namespace
