#include "control_server.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/log/capture.hpp"

namespace {

using namespace tessaphon;
using app::ControlReceiver;
using app::ControlRequest;
using nlohmann::json;
using std::chrono::milliseconds;

// What Client::read_line gives instead of a line.
const std::string kClosed = "<closed>";
const std::string kReadFailed = "<read failed>";

// Guards against hangs only: no test expects anything to take this long.
constexpr auto kHangGuard = std::chrono::seconds(30);

// Counts the server's wake-ups, standing in for the UI's repaint request.
struct Wakeups {
  std::mutex mutex;
  std::condition_variable changed;
  unsigned count = 0;
};

struct Server {
  std::optional<ControlReceiver> receiver;
  std::uint16_t port = 0;
  std::string announced;  // what the start wrote on standard output
  std::shared_ptr<Wakeups> wakeups = std::make_shared<Wakeups>();
  unsigned taken = 0;
};

app::UiWakeHandle wake_handle(const std::shared_ptr<Wakeups>& wakeups) {
  return [wakeups] {
    {
      std::lock_guard lock(wakeups->mutex);
      ++wakeups->count;
    }
    wakeups->changed.notify_all();
  };
}

std::unique_ptr<Server> start_server(std::uint16_t port = 0,
                                     milliseconds reply_wait = app::control_reply_wait) {
  auto server = std::make_unique<Server>();
  testing::internal::CaptureStdout();
  server->receiver = app::start_control_server(port, wake_handle(server->wakeups), reply_wait);
  server->announced = testing::internal::GetCapturedStdout();
  const std::string prefix = "TESSAPHON_CONTROL_PORT=";
  if (server->announced.starts_with(prefix))
    server->port = static_cast<std::uint16_t>(std::stoi(server->announced.substr(prefix.size())));
  return server;
}

// The next request the server queued, once its wake-up came; nothing when none came.
std::optional<ControlRequest> take_request(Server& server) {
  {
    std::unique_lock lock(server.wakeups->mutex);
    if (!server.wakeups->changed.wait_for(lock, kHangGuard,
                                          [&] { return server.wakeups->count > server.taken; }))
      return std::nullopt;
  }
  ++server.taken;
  return server.receiver->try_receive();
}

sockaddr_in loopback(std::uint16_t port, const char* address = "127.0.0.1") {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

class Client {
 public:
  explicit Client(std::uint16_t port, const char* address = "127.0.0.1")
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const timeval guard{static_cast<time_t>(kHangGuard.count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
    const sockaddr_in a = loopback(port, address);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
      connect_error_ = errno;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { close(); }

  int connect_error() const { return connect_error_; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void shutdown_write() { ::shutdown(fd_, SHUT_WR); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // One line without its line feed, kClosed at the end of the stream, kReadFailed otherwise.
  std::string read_line() {
    for (;;) {
      if (const auto feed = pending_.find('\n'); feed != std::string::npos) {
        std::string line = pending_.substr(0, feed);
        pending_.erase(0, feed + 1);
        return line;
      }
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) return pending_.empty() ? kClosed : kReadFailed;
      if (n < 0) return kReadFailed;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  int connect_error_ = 0;
  std::string pending_;
};

// Answers every request with its method and params until stopped, like a UI that keeps up.
class Responder {
 public:
  explicit Responder(Server& server)
      : thread_([this, &server] {
          while (!stop_) {
            {
              std::unique_lock lock(server.wakeups->mutex);
              server.wakeups->changed.wait_for(lock, milliseconds(20),
                                               [&] { return server.wakeups->count > seen_; });
              seen_ = server.wakeups->count;
            }
            while (auto request = server.receiver->try_receive())
              request->reply.send(
                  json{{"ok", true}, {"result", {request->method, *request->params}}});
          }
        }) {}
  ~Responder() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  unsigned seen_ = 0;
  std::thread thread_;
};

// The address of every listening IPv4 socket of this process bound to `port`.
std::vector<std::string> listening_addresses(std::uint16_t port) {
  std::vector<std::string> found;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == ::dirfd(dir)) continue;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
    if (address.ss_family == AF_INET6) {
      const auto* a6 = reinterpret_cast<const sockaddr_in6*>(&address);
      if (ntohs(a6->sin6_port) == port) found.push_back("IPv6");
      continue;
    }
    if (address.ss_family != AF_INET) continue;
    const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
    if (ntohs(a->sin_port) != port) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    found.emplace_back(text);
  }
  ::closedir(dir);
  return found;
}

// `depth` nested arrays around 0.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + "0" + std::string(depth, ']');
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Listens on 127.0.0.1 at a port the system picks; gives the socket and its port (0 on failure).
std::pair<int, std::uint16_t> occupy_a_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(0);
  socklen_t length = sizeof a;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    return {fd, 0};
  return {fd, ntohs(a.sin_port)};
}

struct ChildStart {
  bool logged = false;  // false: the child could not install the capture logger
  std::string out;
  std::string records;  // "LEVEL target: message" lines
};

// Starts a server in a child process with the capture logger, so that what the start logs is
// seen whatever logger this process installed first.
ChildStart start_in_child(std::uint16_t port) {
  int out[2];
  int records[2];
  if (::pipe(out) != 0 || ::pipe(records) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    log::CaptureLogger* capture = log::capture_logger();
    if (capture == nullptr) ::_exit(3);
    const ControlReceiver receiver = app::start_control_server(port, {});
    std::string text;
    for (const auto& r : capture->records())
      text += std::string(log::level_name(r.level)) + " " + r.target + ": " + r.message + "\n";
    if (::write(records[1], text.data(), text.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(out[1]);
  ::close(records[1]);
  ChildStart result;
  result.records = read_all(records[0]);
  result.out = read_all(out[0]);
  ::close(out[0]);
  ::close(records[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.logged = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

TEST(ControlServer, StartsOnAFreePortOfTheLoopbackAddressOnly) {
  auto server = start_server();
  ASSERT_NE(server->port, 0);
  EXPECT_EQ(server->announced, "TESSAPHON_CONTROL_PORT=" + std::to_string(server->port) + "\n");
  // Bound to 127.0.0.1 itself, not to every address: another loopback address finds nothing.
  EXPECT_THAT(listening_addresses(server->port), testing::ElementsAre("127.0.0.1"));
  EXPECT_EQ(Client(server->port, "127.0.0.2").connect_error(), ECONNREFUSED);
  EXPECT_EQ(Client(server->port).connect_error(), 0);
}

TEST(ControlServer, TakenPortGivesAQueueThatNeverDelivers) {
  const auto [taken, port] = occupy_a_port();
  ASSERT_NE(port, 0);
  auto server = start_server(port);
  EXPECT_EQ(server->announced, "");
  EXPECT_FALSE(server->receiver->try_receive().has_value());
  ::close(taken);
}

TEST(ControlServer, LogsWhereItListensOrWhyItCannotBind) {
  const ChildStart listening = start_in_child(0);
  if (!listening.logged) GTEST_SKIP() << "the capture logger could not be installed";
  const std::string prefix = "TESSAPHON_CONTROL_PORT=";
  ASSERT_TRUE(listening.out.starts_with(prefix) && listening.out.ends_with("\n")) << listening.out;
  const std::string port =
      listening.out.substr(prefix.size(), listening.out.size() - prefix.size() - 1);
  EXPECT_EQ(listening.records,
            "INFO tessaphon::control_server: control server listening on 127.0.0.1:" + port + "\n");

  const auto [taken, taken_port] = occupy_a_port();
  ASSERT_NE(taken_port, 0);
  const ChildStart failed = start_in_child(taken_port);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.records,
            "ERROR tessaphon::control_server: control server failed to bind "
            "127.0.0.1:" +
                std::to_string(taken_port) + ": " + std::strerror(EADDRINUSE) + "\n");
  ::close(taken);
}

TEST(ControlServer, RequestsReachTheQueueAndRepliesCarryTheirId) {
  struct Case {
    const char* name;
    std::string sent;
    std::string method;
    json params;
    json answer;  // what the UI side sends back
    std::string reply;
  };
  const Case cases[] = {
      {"no id, no params",
       "{\"method\":\"app.quit\"}\n",
       "app.quit",
       json::object(),
       {{"ok", true}, {"result", json::object()}},
       R"({"id":null,"ok":true,"result":{}})"},
      {"object id, array params, CR LF",
       "{\"id\":{\"b\":[1,\"x\"]},\"method\":\"ui.set\",\"params\":[1,2]}\r\n",
       "ui.set",
       json::array({1, 2}),
       {{"ok", true}, {"result", {{"z", 1}, {"a", 2}}}},
       R"({"id":{"b":[1,"x"]},"ok":true,"result":{"a":2,"z":1}})"},
      {"white space around, other members ignored, the UI's id replaced",
       " \t{\"method\":\"m\",\"id\":7,\"extra\":true} \n",
       "m",
       json::object(),
       {{"id", "ui"}, {"ok", false}, {"error", "no"}},
       R"({"error":"no","id":7,"ok":false})"},
      {"explicit null params stay null",
       "{\"method\":\"m\",\"params\":null,\"id\":1}\n",
       "m",
       nullptr,
       {{"ok", true}, {"result", nullptr}},
       R"({"id":1,"ok":true,"result":null})"},
      {"an answer that is not an object is written as it is", "{\"method\":\"m\",\"id\":8}\n", "m",
       json::object(), json::array({1, "two"}), R"([1,"two"])"},
      {"text beyond ASCII passes unchanged",
       "{\"method\":\"\xc3\xbc\",\"id\":9,\"params\":{\"t\":\"\\u00e9\xe2\x82\xac\"}}\n",
       "\xc3\xbc",
       {{"t", "\xc3\xa9\xe2\x82\xac"}},
       {{"ok", true}, {"result", "\xe2\x82\xac"}},
       "{\"id\":9,\"ok\":true,\"result\":\"\xe2\x82\xac\"}"},
      {"blank lines give no replies",
       "\n   \n\r\n\t\n\xc2\xa0\n{\"method\":\"after\",\"id\":10}\n",
       "after",
       json::object(),
       {{"ok", true}},
       R"({"id":10,"ok":true})"},
      {"the deepest nesting allowed",
       "{\"method\":\"deep\",\"params\":" + nested_arrays(127) + "}\n",
       "deep",
       json::parse(nested_arrays(127)),
       {{"ok", true}},
       R"({"id":null,"ok":true})"},
      {"brackets inside strings do not nest",
       "{\"method\":\"" + std::string(300, '[') + "\",\"params\":\"\\\"" + std::string(300, '{') +
           "\"}\n",
       std::string(300, '['),
       "\"" + std::string(300, '{'),
       {{"ok", true}},
       R"({"id":null,"ok":true})"},
  };
  auto server = start_server();
  Client client(server->port);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(client.send(c.sent));
    auto request = take_request(*server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, c.method);
    EXPECT_EQ(*request->params, c.params);
    EXPECT_TRUE(request->reply.send(c.answer));
    EXPECT_EQ(client.read_line(), c.reply);
  }
  EXPECT_FALSE(server->receiver->try_receive().has_value());
}

TEST(ControlServer, LastLineWithoutLineFeedIsAnsweredBeforeTheEnd) {
  auto server = start_server();
  Client client(server->port);
  ASSERT_TRUE(client.send("{\"id\":11,\"method\":\"last\"}"));
  client.shutdown_write();
  auto request = take_request(*server);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "last");
  request->reply.send(json{{"ok", true}});
  EXPECT_EQ(client.read_line(), R"({"id":11,"ok":true})");
  EXPECT_EQ(client.read_line(), kClosed);
}

TEST(ControlServer, MalformedRequestsAreAnsweredOnceAndCloseTheConnection) {
  const std::string deep_prefix = "{\"method\":\"m\",\"params\":";
  struct Case {
    const char* name;
    std::string sent;
    std::string reply;  // kClosed: closed without a reply
  };
  const Case cases[] = {
      {"an array", "[1,2]\n",
       R"({"error":"not a request: expected a JSON object; closing the connection","ok":false})"},
      {"a string", "\"m\"\n",
       R"({"error":"not a request: expected a JSON object; closing the connection","ok":false})"},
      {"no method, and the id is not echoed", "{\"id\":3}\n",
       R"({"error":"not a request: no string `method`; closing the connection","ok":false})"},
      {"a number as method", "{\"method\":5}\n",
       R"({"error":"not a request: no string `method`; closing the connection","ok":false})"},
      {"trailing characters", "{\"method\":\"m\"} x\n",
       R"({"error":"bad JSON: parse error at line 1, column 16: syntax error while parsing value - invalid literal; last read: '\"m\"} x'; expected end of input; closing the connection","ok":false})"},
      {"two values", "{\"method\":\"a\"}{\"method\":\"b\"}\n",
       R"({"error":"bad JSON: parse error at line 1, column 15: syntax error while parsing value - unexpected '{'; expected end of input; closing the connection","ok":false})"},
      {"cut short", "{\"method\":\"m\"\n",
       R"({"error":"bad JSON: parse error at line 1, column 14: syntax error while parsing object - unexpected end of input; expected '}'; closing the connection","ok":false})"},
      {"one level too deep", deep_prefix + nested_arrays(128) + "}\n",
       "{\"error\":\"bad JSON: parse error at line 1, column " +
           std::to_string(deep_prefix.size() + 128) +
           ": nesting deeper than 128 levels; closing the connection\",\"ok\":false}"},
      {"the first fault in the line is the one reported",
       "{\"method\":\"m\",\"x\":tru,\"p\":" + nested_arrays(1000) + "}\n",
       R"({"error":"bad JSON: parse error at line 1, column 22: syntax error while parsing value - invalid literal; last read: '\"x\":tru,'; closing the connection","ok":false})"},
      {"a NUL byte after the value", std::string("{\"method\":\"m\"} \0 x\n", 19),
       R"({"error":"bad JSON: parse error at line 1, column 16: syntax error while parsing value - unexpected character U+0000; expected end of input; closing the connection","ok":false})"},
      {"invalid UTF-8", "{\"method\":\"\xff\"}\n", kClosed},
      {"an encoded surrogate", "{\"method\":\"\xed\xa0\x80\"}\n", kClosed},
  };
  auto server = start_server();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(server->port);
    ASSERT_TRUE(client.send(c.sent));
    EXPECT_EQ(client.read_line(), c.reply);
    if (c.reply != kClosed) {
      EXPECT_EQ(client.read_line(), kClosed);
    }
  }
  EXPECT_FALSE(server->receiver->try_receive().has_value());
}

TEST(ControlServer, LinesUpToTheLimitAreReadAndLongerOnesRefused) {
  auto server = start_server();
  // Built once in place: the line is large enough that every copy counts.
  std::string line = "{\"method\":\"big\"}";
  line.resize(app::max_control_line_bytes, ' ');
  line += '\n';
  {
    Client client(server->port);
    ASSERT_TRUE(client.send(line));
    auto request = take_request(*server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "big");
    request->reply.send(json{{"ok", true}});
    EXPECT_EQ(client.read_line(), R"({"id":null,"ok":true})");
  }
  {
    // One byte more without a line feed: refused once the limit is reached.
    line.back() = ' ';
    Client client(server->port);
    ASSERT_TRUE(client.send(line));
    EXPECT_EQ(
        client.read_line(),
        R"({"error":"request line longer than 90527064 bytes; closing the connection","ok":false})");
    EXPECT_EQ(client.read_line(), kClosed);
  }
  EXPECT_FALSE(server->receiver->try_receive().has_value());
}

TEST(ControlServer, FullQueueAnswersAtOnceAndKeepsTheConnection) {
  // Nothing answers, so each request times out at once and stays queued.
  auto server = start_server(0, milliseconds(1));
  Client client(server->port);
  for (unsigned id = 1; id <= app::control_queue_capacity; ++id) {
    ASSERT_TRUE(client.send(json{{"id", id}, {"method", "m" + std::to_string(id)}}.dump() + "\n"));
    EXPECT_EQ(client.read_line(), json({{"error", "timeout"}, {"id", id}, {"ok", false}}).dump());
  }
  ASSERT_TRUE(client.send("{\"id\":17,\"method\":\"m17\"}\n"));
  EXPECT_EQ(client.read_line(), R"({"error":"control queue full","id":17,"ok":false})");

  // The timed-out requests still come out in order; their answers go nowhere.
  for (unsigned id = 1; id <= app::control_queue_capacity; ++id) {
    auto request = take_request(*server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "m" + std::to_string(id));
    EXPECT_FALSE(request->reply.send(json{{"ok", true}}));
  }
  EXPECT_FALSE(server->receiver->try_receive().has_value());

  // The same connection is still served: its next request is queued again.
  ASSERT_TRUE(client.send("{\"id\":18,\"method\":\"m18\"}\n"));
  EXPECT_EQ(client.read_line(), R"({"error":"timeout","id":18,"ok":false})");
  auto request = take_request(*server);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "m18");
}

TEST(ControlServer, ReplyDroppedUnansweredGivesTimeoutWithoutWaiting) {
  auto server = start_server();  // the full wait: only the dropped reply can end it in time
  Client client(server->port);
  ASSERT_TRUE(client.send("{\"id\":\"a\",\"method\":\"m\"}\n"));
  {
    auto request = take_request(*server);
    ASSERT_TRUE(request.has_value());
  }
  EXPECT_EQ(client.read_line(), R"({"error":"timeout","id":"a","ok":false})");
  // The connection goes on.
  Responder responder(*server);
  ASSERT_TRUE(client.send("{\"id\":\"b\",\"method\":\"n\"}\n"));
  EXPECT_EQ(client.read_line(), R"({"id":"b","ok":true,"result":["n",{}]})");
}

TEST(ControlServer, SeventeenthConnectionIsRefusedUntilOneCloses) {
  auto server = start_server();
  Responder responder(*server);
  std::vector<std::unique_ptr<Client>> clients;
  for (unsigned i = 0; i < app::max_control_connections; ++i) {
    clients.push_back(std::make_unique<Client>(server->port));
    ASSERT_EQ(clients.back()->connect_error(), 0);
  }
  {
    Client refused(server->port);
    EXPECT_EQ(refused.read_line(), R"({"error":"too many control connections","ok":false})");
    EXPECT_EQ(refused.read_line(), kClosed);
  }
  // Every one of the sixteen is served.
  for (auto& client : clients) {
    ASSERT_TRUE(client->send("{\"method\":\"x\"}\n"));
    EXPECT_EQ(client->read_line(), R"({"id":null,"ok":true,"result":["x",{}]})");
  }
  // Once one closes, its place is given back as soon as its thread ends.
  clients.front()->close();
  bool served = false;
  for (int attempt = 0; attempt < 1000 && !served; ++attempt) {
    Client next(server->port);
    next.send("{\"method\":\"y\"}\n");
    served = next.read_line() == R"({"id":null,"ok":true,"result":["y",{}]})";
    if (!served) std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_TRUE(served);
}

// Connects `count` times to `port` as the user nobody and sends a request on each connection;
// gives one line per connection: "closed" when the server closed it without a reply, else what
// happened. Nothing when the identity cannot be dropped.
std::optional<std::vector<std::string>> connect_as_nobody(std::uint16_t port, int count) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0 ||
      ::access("/bin/bash", X_OK) != 0)
    return std::nullopt;
  const char* script = R"(trap '' PIPE
for ((i = 0; i < $2; i++)); do
  exec 3<>/dev/tcp/127.0.0.1/$1 || { echo 'no connection'; continue; }
  printf '{"id":1,"method":"m"}\n' >&3 2>/dev/null
  IFS= read -r -t 10 line <&3 2>/dev/null
  status=$?
  if [ $status -eq 0 ]; then echo "reply $line"
  elif [ $status -gt 128 ]; then echo 'still open'
  elif [ -n "$line" ]; then echo "part of a reply: $line"
  else echo closed; fi
  exec 3<&-
done)";
  const std::string port_text = std::to_string(port);
  const std::string count_text = std::to_string(count);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    const char* argv[] = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                          "/bin/bash", "-c", script, "bash", port_text.c_str(),
                          count_text.c_str(), nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(out[1]);
  const std::string text = read_all(out[0]);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t feed; (feed = text.find('\n', begin)) != std::string::npos; begin = feed + 1)
    lines.push_back(text.substr(begin, feed - begin));
  return lines;
}

TEST(ControlServer, ConnectionsOfAnotherUserAreClosedUnanswered) {
  log::CaptureLogger* capture = log::capture_logger();
  auto server = start_server();
  Responder responder(*server);
  constexpr int kForeign = 3;
  const auto started = std::chrono::steady_clock::now();
  const auto while_free = connect_as_nobody(server->port, kForeign);
  if (!while_free) GTEST_SKIP() << "needs root, /usr/bin/setpriv and /bin/bash";
  EXPECT_EQ(*while_free, std::vector<std::string>(kForeign, "closed"));

  // Every place taken: another user's connection is still closed unanswered, before it would
  // be told that there are too many.
  std::vector<std::unique_ptr<Client>> own;
  for (unsigned i = 0; i < app::max_control_connections; ++i) {
    own.push_back(std::make_unique<Client>(server->port));
    ASSERT_EQ(own.back()->connect_error(), 0);
  }
  const auto while_full = connect_as_nobody(server->port, kForeign);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(while_full.has_value());
  EXPECT_EQ(*while_full, std::vector<std::string>(kForeign, "closed"));

  for (auto& client : own) {
    ASSERT_TRUE(client->send("{\"id\":2,\"method\":\"own\"}\n"));
    EXPECT_EQ(client->read_line(), R"({"id":2,"ok":true,"result":["own",{}]})");
  }
  EXPECT_FALSE(server->receiver->try_receive().has_value());

  if (capture == nullptr) GTEST_SKIP() << "the capture logger could not be installed";
  // One warning at first and at most one a second after it, whatever the number refused.
  const std::regex warning(
      "refused a control connection from port [1-9][0-9]*: it was made by user 65534, and only "
      "user 0 is served( \\([0-9]+ more refused since the last warning\\))?");
  std::size_t warnings = 0;
  for (const auto& r : capture->records()) {
    if (r.target != app::control_log_target || r.level != log::Level::Warn) continue;
    EXPECT_TRUE(std::regex_match(r.message, warning)) << r.message;
    ++warnings;
  }
  EXPECT_GE(warnings, 1u);
  EXPECT_LE(warnings, 1 + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

TEST(ControlServer, DroppingTheReceiverEndsWaitsAndClosesConnections) {
  auto server = start_server();
  Client waiting(server->port);
  Client idle(server->port);
  ASSERT_TRUE(waiting.send("{\"id\":1,\"method\":\"m\"}\n"));
  {
    // Queued: its wake-up came.
    std::unique_lock lock(server->wakeups->mutex);
    ASSERT_TRUE(server->wakeups->changed.wait_for(lock, kHangGuard,
                                                  [&] { return server->wakeups->count > 0; }));
  }
  server->receiver.reset();
  EXPECT_EQ(waiting.read_line(), R"({"error":"timeout","id":1,"ok":false})");
  for (Client* client : {&waiting, &idle}) {
    ASSERT_TRUE(client->send("{\"id\":2,\"method\":\"m\"}\n"));
    EXPECT_EQ(client->read_line(), kClosed);
  }
}

TEST(ControlServer, ClientLeavingBeforeItsReplyLeavesTheServerRunning) {
  auto server = start_server();
  {
    Client leaving(server->port);
    ASSERT_TRUE(leaving.send("{\"method\":\"m\"}\n"));
    auto request = take_request(*server);
    ASSERT_TRUE(request.has_value());
    leaving.close();
    request->reply.send(json{{"ok", true}, {"result", std::string(1 << 20, 'r')}});
  }
  Responder responder(*server);
  Client next(server->port);
  ASSERT_TRUE(next.send("{\"method\":\"n\"}\n"));
  EXPECT_EQ(next.read_line(), R"({"id":null,"ok":true,"result":["n",{}]})");
}

}  // namespace
