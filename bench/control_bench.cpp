// Requests through the control server's connections, answered by a stand-in for the UI thread
// that replies at once with a reply the size of a session summary (about 600 bytes). The
// figures are the transport's own: the real program answers at most 65 requests a frame, so
// its rate is bounded by its frame rate long before this.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "control_server.hpp"

namespace {

using nlohmann::json;
using tessaphon::app::ControlReceiver;

const char* const kSummary = R"({"bit_depth":"Int24","busses":[],"dirty":false,"edit_mode":"Slip",
"frame_rate":"30","grid":"1/16 note","groups":[],"length_samples":0,"main_format":"Stereo",
"markers":[],"meter":[{"denominator":4,"numerator":4,"tick":0}],"name":"Untitled",
"nudge":"1 second","path":null,"redo":null,"sample_rate":48000,"selection":{"clips":[],"end":0,
"start":0,"tracks":[]},"sources":[],"tempo":[{"bpm":120.0,"tick":0}],"tool":"Smart","tracks":[],
"transport":{"playing":false,"position":0,"recording":false},"undo":null,
"zoom":{"samples_per_px":1024.0,"scroll":0}})";

// The server and the thread that answers for the UI, for the whole run.
class Server {
 public:
  Server() {
    // The start announces the port on standard output; read it from there.
    int out[2];
    if (::pipe(out) != 0) std::abort();
    const int saved = ::dup(1);
    std::fflush(stdout);
    ::dup2(out[1], 1);
    receiver_.emplace(tessaphon::app::start_control_server(0, [this] { wake(); }));
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(out[1]);
    char text[64] = {};
    if (::read(out[0], text, sizeof text - 1) <= 0) std::abort();
    ::close(out[0]);
    port_ = static_cast<std::uint16_t>(std::atoi(text + std::strlen("TESSAPHON_CONTROL_PORT=")));
    answering_ = std::thread([this] { answer(); });
  }

  std::uint16_t port() const { return port_; }

 private:
  void wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    changed_.notify_one();
  }

  [[noreturn]] void answer() {
    const json summary = json::parse(kSummary);
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return woken_; });
        woken_ = false;
      }
      while (auto request = receiver_->try_receive())
        request->reply.send(json{{"ok", true}, {"result", summary}});
    }
  }

  std::optional<ControlReceiver> receiver_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  std::thread answering_;
};

Server& server() {
  static Server* const running = new Server();  // lives until the process ends, as in the program
  return *running;
}

const std::string kRequest = R"({"id":1,"method":"session.inspect"})" "\n";

class Connection {
 public:
  // Connects again while the connections of the previous run still hold their places.
  explicit Connection(std::uint16_t port) {
    for (;;) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(port);
      ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) std::abort();
      send(kRequest);
      if (read_line() && last_.find("too many") == std::string::npos) return;
      ::close(fd_);
      pending_.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { ::close(fd_); }

  void send(const std::string& line) {
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
      std::abort();
  }

  // Reads one reply line; false when the stream ended.
  bool read_line() {
    for (;;) {
      if (const auto feed = pending_.find('\n'); feed != std::string::npos) {
        last_.assign(pending_, 0, feed);
        pending_.erase(0, feed + 1);
        return true;
      }
      char buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  std::string pending_;
  std::string last_;
};

// Each benchmark thread drives its own connection, keeping `state.range(0)` requests in flight
// (the server still answers one at a time per connection).
void BM_ControlRequests(benchmark::State& state) {
  Connection connection(server().port());
  const std::string& request = kRequest;
  const auto window = state.range(0);
  for (std::int64_t i = 1; i < window; ++i) connection.send(request);
  for (auto _ : state) {
    connection.send(request);
    if (!connection.read_line()) {
      state.SkipWithError("the server closed the connection");
      break;
    }
  }
  for (std::int64_t i = 1; i < window; ++i) connection.read_line();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ControlRequests)->Arg(1)->Arg(16)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace
