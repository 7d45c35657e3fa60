#include "logging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::app {

namespace {

using log::Level;
using log::LevelFilter;

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr std::string_view kLoggingTarget = "tessaphon::logging";
constexpr std::string_view kFileName = "tessaphon.log";

std::optional<LevelFilter> level_from_word(std::string_view word) {
  struct Name {
    std::string_view word;
    LevelFilter level;
  };
  static constexpr Name kNames[] = {
      {"off", LevelFilter::Off},   {"error", LevelFilter::Error}, {"warn", LevelFilter::Warn},
      {"info", LevelFilter::Info}, {"debug", LevelFilter::Debug}, {"trace", LevelFilter::Trace},
  };
  const std::string lower = base::ascii_lower(word);
  for (const auto& n : kNames)
    if (lower == n.word) return n.level;
  return std::nullopt;
}

void parse_piece(std::string_view piece, LogFilter& filter) {
  piece = base::trim_unicode_whitespace(piece);
  if (piece.empty()) return;
  if (const auto eq = piece.find('='); eq != std::string_view::npos) {
    const auto name = base::trim_unicode_whitespace(piece.substr(0, eq));
    const auto level = level_from_word(base::trim_unicode_whitespace(piece.substr(eq + 1)));
    if (name.empty() || !level) return;
    filter.directives.push_back({std::string(name), *level});
    return;
  }
  if (const auto level = level_from_word(piece)) {
    filter.default_level = *level;
    return;
  }
  filter.directives.push_back({std::string(piece), LevelFilter::Trace});
}

bool directive_matches(std::string_view name, std::string_view target) {
  if (name.ends_with('*')) return target.starts_with(name.substr(0, name.size() - 1));
  if (!target.starts_with(name)) return false;
  const auto rest = target.substr(name.size());
  return rest.empty() || rest.starts_with("::");
}

void append_time(std::string& out, LogTime time) {
  std::tm tm{};
  std::uint32_t millis = 0;
  const time_t seconds = static_cast<time_t>(time.seconds);
  if (time.seconds >= 0 && time.nanos < 1'000'000'000 && gmtime_r(&seconds, &tm) != nullptr) {
    millis = time.nanos / 1'000'000;  // truncated, never rounded up into the next second
  } else {
    tm = std::tm{};
    tm.tm_mday = 1;
  }
  fmt::format_to(std::back_inserter(out), "{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_mon + 1,
                 tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

void append_escaped(std::string& out, std::string_view message) {
  if (message.ends_with('\n')) message.remove_suffix(1);
  std::size_t pos = 0;
  while (pos < message.size()) {
    char32_t cp = static_cast<unsigned char>(message[pos]);
    if (cp < 0x80) {
      ++pos;
    } else {
      cp = base::decode_utf8(message, pos);  // ill-formed bytes become U+FFFD
    }
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (!control) {
      base::append_utf8(out, cp);
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else {
      fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
    }
  }
}

// The longest prefix of `bytes` that does not end inside a multi-byte character.
std::size_t complete_char_prefix(std::string_view bytes) {
  const auto is_continuation = [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
  };
  std::size_t start = bytes.size();
  while (start > 0 && bytes.size() - start < 3 && is_continuation(bytes[start - 1])) --start;
  if (start == 0) return bytes.size();
  const auto lead = static_cast<unsigned char>(bytes[start - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return start - 1 + length > bytes.size() ? start - 1 : bytes.size();
}

// Writes every byte, going on after an interrupted call; false on any other failure or when the
// descriptor accepts nothing.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string system_error_text(int error) {
  return std::system_category().message(error);
}

// Renames `from` over `to`; a missing `from` is fine.
std::optional<std::string> rotate(const std::filesystem::path& from,
                                  const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return system_error_text(errno);
}

// Never follows a link, even one swapped in after the rotation, and takes nothing but a regular
// file: the check runs on the open handle, before anything is cut. O_NONBLOCK keeps a planted
// FIFO from stalling start-up.
std::expected<int, std::string> open_fresh_log(const std::filesystem::path& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return std::unexpected(system_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_error_text(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(std::string("not a regular file"));
  }
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_error_text(error));
  }
  return fd;
}

}  // namespace

LogFilter parse_log_filter(std::string_view text) {
  LogFilter filter;
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    parse_piece(text.substr(start, comma == std::string_view::npos ? comma : comma - start),
                filter);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return filter;
}

bool filter_enables(const LogFilter& filter, Level level, std::string_view target) {
  const LogDirective* best = nullptr;
  for (const auto& d : filter.directives)
    if (directive_matches(d.name, target) &&
        (best == nullptr || d.name.size() >= best->name.size()))
      best = &d;
  return log::passes(level, best != nullptr ? best->level : filter.default_level);
}

LevelFilter most_verbose_level(const LogFilter& filter) {
  LevelFilter most = filter.default_level;
  for (const auto& d : filter.directives) most = std::max(most, d.level);
  return most;
}

LogTime wall_clock_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return {static_cast<std::int64_t>(ts.tv_sec), static_cast<std::uint32_t>(ts.tv_nsec)};
}

std::string format_log_line(LogTime time, Level level, std::string_view thread,
                            std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(40 + thread.size() + target.size() + message.size());
  append_time(line, time);
  fmt::format_to(std::back_inserter(line), " {:<5} [{}] {}: ", log::level_name(level), thread,
                 target);
  append_escaped(line, message);
  line += '\n';
  return line;
}

Logger::Logger(LogFilter filter, int echo_fd) : filter_(std::move(filter)), echo_fd_(echo_fd) {}

Logger::~Logger() {
  close_file_locked();
}

bool Logger::enabled(Level level, std::string_view target) const {
  return filter_enables(filter_, level, target);
}

void Logger::log(const log::Record& record) {
  if (!enabled(record.level, record.target)) return;
  if (base::is_audio_thread()) {
    park(record);
    return;
  }
  try {
    drain_realtime_records(*this);
    const LogTime now = wall_clock_now();
    std::string message;
    try {
      message = fmt::vformat(record.format, record.args);
    } catch (const fmt::format_error&) {
      message.assign(record.format.data(), record.format.size());
    }
    write_log_line(
        format_log_line(now, record.level, base::current_thread_name(), record.target, message));
  } catch (...) {
    // Logging never throws into the code that logs.
  }
}

void Logger::park(const log::Record& record) {
  if (!slot_mutex_.try_lock()) {
    realtime_lost_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (slot_full_) {
    slot_mutex_.unlock();
    realtime_lost_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  ParkedRecord& r = slot_;
  r.level = record.level;
  r.time = wall_clock_now();
  r.target_len = base::floor_char_boundary(record.target, kTargetBytes);
  std::memcpy(r.target.data(), record.target.data(), r.target_len);
  std::size_t full_size = 0;
  try {
    full_size = fmt::vformat_to_n(r.message.data(), kMessageBytes, record.format, record.args).size;
  } catch (const fmt::format_error&) {
    full_size = std::min(record.format.size(), kMessageBytes + 1);
    std::memcpy(r.message.data(), record.format.data(), std::min(full_size, kMessageBytes));
  }
  r.truncated = full_size > kMessageBytes;
  r.message_len = r.truncated ? complete_char_prefix({r.message.data(), kMessageBytes}) : full_size;
  slot_full_ = true;
  slot_parked_.store(true, std::memory_order_release);
  slot_mutex_.unlock();
}

void Logger::write_log_line(std::string_view piece) {
  (void)write_all(echo_fd_, piece);  // a failing standard error is not worth a word
  std::lock_guard lock(sink_mutex_);
  if (file_fd_ >= 0) {
    write_to_file_locked(piece);
  } else if (!stopped_) {
    if (early_lines_.size() < kMaxEarlyLines)
      early_lines_.emplace_back(piece);
    else if (dropped_lines_ != UINT64_MAX)
      ++dropped_lines_;
  }
}

void Logger::write_to_file_locked(std::string_view bytes) {
  if (stopped_ || file_fd_ < 0) return;
  if (bytes_written_ + bytes.size() > kLogFileLimit) {
    stopped_ = true;
    (void)write_all(file_fd_, fmt::format("log file reached {} bytes; later records go to "
                                          "standard error only\n",
                                          kLogFileLimit));
    close_file_locked();
    return;
  }
  bytes_written_ += bytes.size();
  if (!write_all(file_fd_, bytes)) {
    close_file_locked();
    stopped_ = true;
  }
}

void Logger::close_file_locked() {
  if (file_fd_ >= 0) ::close(file_fd_);
  file_fd_ = -1;
}

void drain_realtime_records(Logger& logger) {
  if (logger.realtime_lost_.load(std::memory_order_relaxed) == 0 &&
      !logger.slot_parked_.load(std::memory_order_acquire))
    return;
  // The count is taken before the slot: a record parked in between is taken with the slot and
  // a record lost in between stays counted for the next drain, so each is reported exactly once.
  const std::uint64_t lost = logger.realtime_lost_.exchange(0, std::memory_order_acq_rel);
  std::optional<Logger::ParkedRecord> taken;
  {
    std::lock_guard lock(logger.slot_mutex_);
    if (logger.slot_full_) {
      taken = logger.slot_;
      logger.slot_full_ = false;
      logger.slot_parked_.store(false, std::memory_order_relaxed);
    }
  }
  if (!taken && lost == 0) return;

  std::string piece;
  if (taken) {
    std::string message(taken->message.data(), taken->message_len);
    if (taken->truncated) message += kEllipsis;
    piece += format_log_line(taken->time, taken->level, "audio",
                             {taken->target.data(), taken->target_len}, message);
  }
  if (lost > 0) {
    piece += format_log_line(
        wall_clock_now(), Level::Warn, base::current_thread_name(), kLoggingTarget,
        fmt::format("{} more log records from the realtime audio thread were not written (only "
                    "the first is kept)",
                    lost));
  }
  logger.write_log_line(piece);
}

std::expected<std::filesystem::path, std::string> open_log_file(
    Logger& logger, const std::filesystem::path& logs_dir) {
  const auto fail = [&](const std::string& reason) {
    log_to_stderr_only(logger);
    return std::unexpected(logs_dir.string() + ": " + reason);
  };
  std::error_code ec;
  std::filesystem::create_directories(logs_dir, ec);
  if (ec) return fail(ec.message());
  const auto generation = [&](int n) { return logs_dir / fmt::format("tessaphon.{}.log", n); };
  const auto path = logs_dir / kFileName;
  if (auto error = rotate(generation(1), generation(2))) return fail(*error);
  if (auto error = rotate(path, generation(1))) return fail(*error);
  const auto fd = open_fresh_log(path);
  if (!fd) return fail(fd.error());

  std::lock_guard lock(logger.sink_mutex_);
  logger.close_file_locked();
  logger.file_fd_ = *fd;
  logger.bytes_written_ = 0;
  logger.stopped_ = false;
  for (const auto& line : logger.early_lines_) logger.write_to_file_locked(line);
  logger.early_lines_ = {};
  if (logger.dropped_lines_ > 0) {
    logger.write_to_file_locked(
        fmt::format("{} earlier log lines were dropped before the log file was opened\n",
                    logger.dropped_lines_));
    logger.dropped_lines_ = 0;
  }
  return path;
}

void log_to_stderr_only(Logger& logger) {
  std::lock_guard lock(logger.sink_mutex_);
  logger.close_file_locked();
  logger.early_lines_ = {};
  logger.dropped_lines_ = 0;
  logger.stopped_ = true;
}

Logger* init_logging(std::optional<std::string_view> filter_text) {
  // Created on the first call only and never destroyed: threads may log until the process ends.
  static Logger* const instance =
      new Logger(parse_log_filter(filter_text.value_or(kDefaultLogFilter)));
  if (!log::set_logger(instance)) return nullptr;
  log::set_max_level(most_verbose_level(instance->filter()));
  return instance;
}

}  // namespace tessaphon::app
