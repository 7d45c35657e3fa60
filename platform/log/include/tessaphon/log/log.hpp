#pragma once
// The logging facade: every library hands its records here; the program installs one logger.
#include <cstdint>
#include <string_view>

#include <fmt/core.h>

namespace tessaphon::log {

// Most to least severe.
enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };
// A record passes a filter when its level is at least as severe; Off passes nothing.
enum class LevelFilter : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

constexpr bool passes(Level level, LevelFilter filter) {
  return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(filter);
}

// The printed name: "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// One record. The message is kept as a format string with its arguments so that a logger can
// format it into a fixed buffer (the audio thread never allocates).
struct Record {
  Level level;
  std::string_view target;
  fmt::string_view format;
  fmt::format_args args;
};

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(const Record& record) = 0;
  virtual void flush() = 0;
};

// Installs the process's logger; only the first call succeeds. The logger must outlive every
// thread that logs.
bool set_logger(Logger* logger);
Logger* logger();

// Records less severe than this are dropped before they are formatted.
void set_max_level(LevelFilter filter);
LevelFilter max_level();

void write(Level level, std::string_view target, fmt::string_view format, fmt::format_args args);

template <typename... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (!passes(level, max_level())) return;
  write(level, target, format, fmt::make_format_args(args...));
}
template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Error, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Info, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(Level::Trace, target, format, std::forward<Args>(args)...);
}

}  // namespace tessaphon::log
