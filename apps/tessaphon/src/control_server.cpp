#include "control_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "control_line.hpp"
#include "owned_fd.hpp"
#include "peer_uid.hpp"
#include "tessaphon/base/json_depth.hpp"
#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;
using std::chrono::milliseconds;

constexpr std::size_t read_buffer_bytes = 8192;
constexpr int listen_backlog = 128;

std::string system_message(int error) {
  return std::system_category().message(error);
}

// ---- Connections ----

// Reads lines through a fixed buffer, so a line may be far longer than one read. The line grows
// with realloc, which moves the pages of a large block instead of copying them.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buffer_(read_buffer_bytes) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { std::free(line_); }

  // The bytes up to and including the next line feed, but at most `limit` bytes; valid until the
  // next call. Empty when the stream ended; the error is the system's error number.
  std::expected<std::string_view, int> read_line(std::size_t limit) {
    size_ = 0;
    while (size_ < limit) {
      if (begin_ == end_) {
        ssize_t n;
        do {
          n = ::read(fd_, buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) return std::unexpected(errno);
        if (n == 0) break;
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
      }
      const std::size_t available = std::min(end_ - begin_, limit - size_);
      const char* start = buffer_.data() + begin_;
      const void* feed = std::memchr(start, '\n', available);
      const std::size_t take =
          feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1
                          : available;
      append(start, take);
      begin_ += take;
      if (feed != nullptr) break;
    }
    return std::string_view(line_, size_);
  }

 private:
  void append(const char* bytes, std::size_t count) {
    if (size_ + count > capacity_) {
      const std::size_t capacity = std::max(size_ + count, capacity_ * 2);
      char* grown = static_cast<char*>(std::realloc(line_, capacity));
      if (grown == nullptr) throw std::bad_alloc();
      line_ = grown;
      capacity_ = capacity;
    }
    std::memcpy(line_ + size_, bytes, count);
    size_ += count;
  }

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  char* line_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// True when `line` (valid UTF-8) holds nothing but white space. Scans forward only, so a request
// is recognised at its first character however long the line.
bool is_blank(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size())
    if (!base::is_unicode_whitespace(base::decode_utf8(line, pos))) return false;
  return true;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a client that went away must not raise SIGPIPE in the whole process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `value` compactly as one line. Object members come out in key order.
bool write_reply(int fd, const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  text += '\n';
  return write_all(fd, text);
}

void serve_control_connection(Fd stream, ControlSender sender, UiWakeHandle wake,
                              milliseconds reply_wait) {
  // Requests are read from a duplicate and replies written to the accepted socket itself.
  const Fd reading(::fcntl(stream.get(), F_DUPFD_CLOEXEC, 0));
  if (!reading.valid()) return;
  LineReader reader(reading.get());
  for (;;) {
    const auto read = reader.read_line(max_control_line_bytes + 1);
    if (!read) {
      write_reply(stream.get(), error_reply(system_message(read.error())));
      return;
    }
    std::string_view line = *read;
    if (line.empty()) return;
    if (line.ends_with('\n')) {
      line.remove_suffix(1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    } else if (line.size() > max_control_line_bytes) {
      write_reply(stream.get(), error_reply(fmt::format("request line longer than {} bytes{}",
                                                        max_control_line_bytes, closing)));
      return;
    }
    if (!base::is_valid_utf8(line)) return;
    if (is_blank(line)) continue;

    auto parsed = parse_request_line(line);
    if (!parsed) {
      write_reply(stream.get(), error_reply(std::move(parsed.error())));
      return;
    }

    auto [reply, answer] = make_control_reply_channel();
    json out;
    switch (sender.try_send(
        ControlRequest(std::move(parsed->method), std::move(parsed->params), std::move(reply)))) {
      case ControlSendResult::Closed:
        return;
      case ControlSendResult::Full:
        out = error_reply("control queue full", std::move(parsed->id));
        break;
      case ControlSendResult::Queued:
        if (wake) wake();
        if (auto value = answer.wait_for(reply_wait)) {
          out = std::move(*value);
          if (out.is_object()) out["id"] = std::move(parsed->id);
        } else {
          out = error_reply("timeout", std::move(parsed->id));
        }
        break;
    }
    if (!write_reply(stream.get(), out)) return;
  }
}

// One place in the count of served connections, given back when the connection's thread ends
// (or never starts).
class ConnectionShare {
 public:
  explicit ConnectionShare(std::shared_ptr<std::atomic<unsigned>> live)
      : live_(std::move(live)), before_(live_->fetch_add(1)) {}
  ConnectionShare(ConnectionShare&& other) noexcept = default;
  ConnectionShare& operator=(ConnectionShare&&) = delete;
  ConnectionShare(const ConnectionShare&) = delete;
  ConnectionShare& operator=(const ConnectionShare&) = delete;
  ~ConnectionShare() {
    if (live_) live_->fetch_sub(1);
  }

  unsigned before() const { return before_; }

 private:
  std::shared_ptr<std::atomic<unsigned>> live_;
  unsigned before_;
};

// Warns about refused connections at most once a second, so that a flood of them cannot fill
// the log; a warning counts the refusals passed over since the one before.
class RefusalWarnings {
 public:
  void refused(std::string_view why) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) {
      ++passed_over_;
      return;
    }
    next_ = now + std::chrono::seconds(1);
    if (passed_over_ == 0) {
      log::warn(control_log_target, "{}", why);
    } else {
      log::warn(control_log_target, "{} ({} more refused since the last warning)", why,
                passed_over_);
    }
    passed_over_ = 0;
  }

 private:
  std::chrono::steady_clock::time_point next_{};
  unsigned long passed_over_ = 0;
};

std::optional<std::uint16_t> port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return std::nullopt;
}

// True when the program's own user made the connection. Any other user, and a peer whose
// owner cannot be told (it closed already, or the kernel would not say), is refused: the
// control methods act with the program's rights on the user's sessions and files.
bool made_by_own_user(int fd, RefusalWarnings& warnings) {
  const auto ends = connection_ends(fd);
  if (!ends) {
    warnings.refused(fmt::format("refused a control connection: {}", ends.error()));
    return false;
  }
  const std::uint16_t port = port_of(ends->peer).value_or(0);
  const auto owner = peer_uid(*ends);
  if (!owner) {
    warnings.refused(fmt::format(
        "refused a control connection from port {}: cannot tell which user made it: {}", port,
        owner.error()));
    return false;
  }
  const uid_t own = ::geteuid();
  if (*owner == own) return true;
  warnings.refused(fmt::format(
      "refused a control connection from port {}: it was made by user {}, and only user {} "
      "is served",
      port, *owner, own));
  return false;
}

[[noreturn]] void accept_control_connections(Fd listener, ControlSender sender, UiWakeHandle wake,
                                             milliseconds reply_wait) {
  const auto live = std::make_shared<std::atomic<unsigned>>(0);
  const std::string too_many = error_reply("too many control connections").dump() + '\n';
  RefusalWarnings warnings;
  for (;;) {
    Fd stream(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!stream.valid()) continue;
    // Checked before anything is read or written, and before the connection takes a place.
    if (!made_by_own_user(stream.get(), warnings)) continue;
    ConnectionShare share(live);
    if (share.before() >= max_control_connections) {
      write_all(stream.get(), too_many);
      continue;
    }
    try {
      std::thread([stream = std::move(stream), sender, wake, share = std::move(share),
                   reply_wait]() mutable {
        base::set_current_thread_name("tessaphon-control-conn");
        try {
          serve_control_connection(std::move(stream), std::move(sender), std::move(wake),
                                   reply_wait);
        } catch (...) {
          // An internal failure ends this connection only; its descriptors are closed already.
        }
      }).detach();
    } catch (const std::system_error&) {
      // The thread's arguments were dropped with it: the stream is closed, the share returned.
    }
  }
}

std::expected<Fd, int> bind_loopback_listener(std::uint16_t port) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return std::unexpected(errno);
  const int on = 1;
  // Lets a restarted application take its port back while old connections linger in TIME_WAIT.
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
    return std::unexpected(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return std::unexpected(errno);
  if (::listen(fd.get(), listen_backlog) != 0) return std::unexpected(errno);
  return fd;
}

std::optional<std::uint16_t> bound_port(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  return ntohs(address.sin_port);
}

}  // namespace

ControlReceiver start_control_server(std::uint16_t port, UiWakeHandle wake,
                                     milliseconds reply_wait) {
  auto queue = make_control_queue(control_queue_capacity);
  auto listener = bind_loopback_listener(port);
  if (!listener) {
    log::error(control_log_target, "control server failed to bind 127.0.0.1:{}: {}", port,
               system_message(listener.error()));
    return std::move(queue.second);
  }

  const std::uint16_t bound = bound_port(listener->get()).value_or(port);
  log::info(control_log_target, "control server listening on 127.0.0.1:{}", bound);
  // A parent that passed port 0 reads the real port from this line.
  const std::string announcement = fmt::format("TESSAPHON_CONTROL_PORT={}\n", bound);
  std::fwrite(announcement.data(), 1, announcement.size(), stdout);
  std::fflush(stdout);

  try {
    std::thread([listener = std::move(*listener), sender = std::move(queue.first),
                 wake = std::move(wake), reply_wait]() mutable {
      base::set_current_thread_name("tessaphon-control");
      accept_control_connections(std::move(listener), std::move(sender), std::move(wake),
                                 reply_wait);
    }).detach();
  } catch (const std::system_error& error) {
    log::error(control_log_target, "control thread failed: {}", error.code().message());
  }
  return std::move(queue.second);
}

}  // namespace tessaphon::app
