#pragma once
// The program's one logger: filters records by target, writes each as one line to standard error
// and to tessaphon.log, and parks records of the realtime audio thread without allocating.
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/log/log.hpp"

namespace tessaphon::app {

inline constexpr std::string_view kDefaultLogFilter = "warn,tessaphon*=info";
inline constexpr std::uint64_t kLogFileLimit = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxEarlyLines = 512;

// A name ending in '*' is a prefix pattern; any other name is a module path.
struct LogDirective {
  std::string name;
  log::LevelFilter level = log::LevelFilter::Trace;
  friend bool operator==(const LogDirective&, const LogDirective&) = default;
};

struct LogFilter {
  log::LevelFilter default_level = log::LevelFilter::Error;
  std::vector<LogDirective> directives;
  friend bool operator==(const LogFilter&, const LogFilter&) = default;
};

// Unusable pieces are skipped silently; an unusable text gives error and no directives.
LogFilter parse_log_filter(std::string_view text);

// The longest matching name wins (its '*' counted), the later one among equal lengths; with no
// match the default level applies. Allocates nothing.
bool filter_enables(const LogFilter& filter, log::Level level, std::string_view target);

// The most verbose level among the default and all directives.
log::LevelFilter most_verbose_level(const LogFilter& filter);

// Wall-clock time as seconds and nanoseconds since the Unix epoch.
struct LogTime {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;
  friend bool operator==(const LogTime&, const LogTime&) = default;
};

LogTime wall_clock_now();

// One record as one line: "MM-DDTHH:MM:SS.mmmZ LEVEL [thread] target: message\n", the message
// without one trailing line feed and with every control character escaped.
std::string format_log_line(LogTime time, log::Level level, std::string_view thread,
                            std::string_view target, std::string_view message);

class Logger final : public log::Logger {
 public:
  // Every line is echoed to `echo_fd` (standard error for the program's logger; tests hand in a
  // descriptor of their own). The descriptor is not owned.
  explicit Logger(LogFilter filter, int echo_fd = STDERR_FILENO);
  ~Logger() override;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  bool enabled(log::Level level, std::string_view target) const override;
  // On a thread with the audio-thread mark the record is parked without allocating or waiting;
  // elsewhere pending realtime records are written first, then the record's line.
  void log(const log::Record& record) override;
  // Lines are written through at once.
  void flush() override {}

  const LogFilter& filter() const { return filter_; }

 private:
  friend void drain_realtime_records(Logger& logger);
  friend std::expected<std::filesystem::path, std::string> open_log_file(
      Logger& logger, const std::filesystem::path& logs_dir);
  friend void log_to_stderr_only(Logger& logger);

  static constexpr std::size_t kTargetBytes = 96;
  static constexpr std::size_t kMessageBytes = 480;

  struct ParkedRecord {
    log::Level level = log::Level::Info;
    LogTime time;
    std::array<char, kTargetBytes> target{};
    std::size_t target_len = 0;
    std::array<char, kMessageBytes> message{};
    std::size_t message_len = 0;
    bool truncated = false;
  };

  void park(const log::Record& record);
  // Standard error first, then the file or the early lines; `piece` is one or more whole lines.
  void write_log_line(std::string_view piece);
  // With the sink locked: the size check, then the file write.
  void write_to_file_locked(std::string_view bytes);
  void close_file_locked();

  const LogFilter filter_;
  const int echo_fd_;

  std::mutex sink_mutex_;
  int file_fd_ = -1;
  std::vector<std::string> early_lines_;
  std::uint64_t dropped_lines_ = 0;
  std::uint64_t bytes_written_ = 0;
  bool stopped_ = false;

  std::mutex slot_mutex_;
  bool slot_full_ = false;
  ParkedRecord slot_;
  // Set with the slot, so a drain notices a parked record without taking the lock.
  std::atomic<bool> slot_parked_{false};
  // Realtime records that found the slot held or taken since the last drain. The parked record
  // is not counted here: it carries itself, which keeps the lost count exact whatever the
  // interleaving of drains and parking.
  std::atomic<std::uint64_t> realtime_lost_{0};
};

// Writes the parked realtime record (thread "audio", an ellipsis when its message was cut) and
// then a warning with the number of realtime records that were lost since the last drain.
void drain_realtime_records(Logger& logger);

// Rotates tessaphon.log to tessaphon.1.log and that to tessaphon.2.log in `logs_dir`, opens a
// fresh tessaphon.log and moves the early lines into it. The error is "<logs_dir>: <reason>";
// on an error the logger has already been switched to standard error only.
std::expected<std::filesystem::path, std::string> open_log_file(
    Logger& logger, const std::filesystem::path& logs_dir);

// Closes the file, forgets the early lines: from now on lines go to standard error only.
void log_to_stderr_only(Logger& logger);

// Creates the process's logger once (a later call keeps the first filter), installs it on the
// facade and sets the facade's maximum level. Nothing when a logger was already installed.
// `filter_text` absent means the default filter.
Logger* init_logging(std::optional<std::string_view> filter_text);

}  // namespace tessaphon::app
