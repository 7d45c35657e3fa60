#include "tessaphon/log/log.hpp"

#include <atomic>

namespace tessaphon::log {

namespace {
std::atomic<Logger*> g_logger{nullptr};
std::atomic<std::uint8_t> g_max_level{static_cast<std::uint8_t>(LevelFilter::Off)};
}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "TRACE";
}

bool set_logger(Logger* logger) {
  Logger* expected = nullptr;
  return g_logger.compare_exchange_strong(expected, logger, std::memory_order_acq_rel);
}

Logger* logger() { return g_logger.load(std::memory_order_acquire); }

void set_max_level(LevelFilter filter) {
  g_max_level.store(static_cast<std::uint8_t>(filter), std::memory_order_relaxed);
}

LevelFilter max_level() {
  return static_cast<LevelFilter>(g_max_level.load(std::memory_order_relaxed));
}

void write(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) {
  if (!passes(level, max_level())) return;
  Logger* l = logger();
  if (l == nullptr || !l->enabled(level, target)) return;
  l->log(Record{level, target, format, args});
}

}  // namespace tessaphon::log
