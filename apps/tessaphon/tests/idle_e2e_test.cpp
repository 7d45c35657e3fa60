// The program at rest on a desktop: with an empty session and nothing happening it uses next to
// no processor time, and a control request still gets its answer at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "process_runner.hpp"
#include "tessaphon/gui/testing/x11_probe.hpp"

namespace fs = std::filesystem;
using tessaphon::gui::testing::X11Probe;
using tessaphon::test::read_all;
using tessaphon::test::Spawned;
using tessaphon::test::TempDir;

namespace {

// Processor time used by all threads of `pid` so far, in clock ticks (user and system). Ticks
// count only time the process ran, so a busy machine barely changes them, unlike a wall-clock
// measure.
std::optional<long> cpu_ticks(pid_t pid) {
  const std::string stat = read_all(fs::path("/proc") / std::to_string(pid) / "stat");
  // The command name in parentheses may hold spaces; the fields after it are plain numbers.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int i = 3; i <= 13; ++i) fields >> field;
  if (!(fields >> utime >> stime)) return std::nullopt;
  return utime + stime;
}

// One connection that asks one line at a time and times the answers.
class Client {
 public:
  explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool connected() const { return connected_; }

  // The reply line, or nothing when the connection broke.
  std::optional<std::string> ask(const std::string& line) {
    const std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      return std::nullopt;
    std::string reply;
    char c;
    while (read(fd_, &c, 1) == 1) {
      if (c == '\n') return reply;
      reply += c;
    }
    return std::nullopt;
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct Running {
  const char* what;
  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
  std::unique_ptr<Spawned> child;
  std::optional<int> port;
};

TEST(IdleE2e, AnIdleWindowUsesAlmostNoProcessorAndAnswersRequestsAtOnce) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
  X11Probe probe;
  if (!probe.connected()) GTEST_SKIP() << "cannot reach the X display";

  // The stored size of the second is larger than the tests' 1920 x 1200 screen: the window asks
  // once to be maximised, which a desktop without a window manager ignores.
  Running runs[] = {{"the default window"}, {"a window larger than its monitor"}};
  std::ofstream(runs[1].dir->path() / "ui.json") << R"({"window_size": [2000, 1300]})";
  for (auto& run : runs) {
    run.child = std::make_unique<Spawned>(
        std::vector<std::string>{"--no-audio", "--control", "0"},
        tessaphon::test::EnvChanges{{"TESSAPHON_CONFIG_DIR", run.dir->path().string()}}, true);
  }
  for (auto& run : runs) {
    run.port = run.child->poll(30, [&]() -> std::optional<int> {
      static const std::regex line("TESSAPHON_CONTROL_PORT=([0-9]+)\n");
      std::smatch m;
      const std::string out = run.child->out();
      if (std::regex_search(out, m, line)) return std::stoi(m[1]);
      return std::nullopt;
    });
    ASSERT_TRUE(run.port.has_value()) << run.what << ": " << run.child->err();
    const auto shown = run.child->poll(30, [&]() -> std::optional<bool> {
      for (unsigned long w : probe.windows_titled("Untitled \u2014 Tessaphon"))
        if (probe.pid(w) == run.child->pid()) return true;
      return std::nullopt;
    });
    ASSERT_TRUE(shown.has_value()) << run.what;
  }
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  // The first passes, the window's own events, the title and the system fonts' installation come
  // and go; on a loaded machine they run on well after the window shows. Wait (bounded) for a
  // quiet second of both windows before measuring, so only the idle loop is counted.
  for (int second = 0; second < 30; ++second) {
    long start[2] = {};
    for (int i = 0; i < 2; ++i) start[i] = cpu_ticks(runs[i].child->pid()).value_or(-1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    bool quiet = true;
    for (int i = 0; i < 2; ++i) {
      const auto now = cpu_ticks(runs[i].child->pid());
      if (!now || *now - start[i] > ticks_per_second / 50) quiet = false;
    }
    if (quiet) break;
  }

  constexpr auto kMeasured = std::chrono::seconds(5);
  long before[2] = {};
  for (int i = 0; i < 2; ++i) before[i] = cpu_ticks(runs[i].child->pid()).value_or(-1);
  std::this_thread::sleep_for(kMeasured);
  // 2% of one core over the five seconds; a loop that redraws without pause uses a whole core.
  const long allowed = ticks_per_second * kMeasured.count() * 2 / 100;
  for (int i = 0; i < 2; ++i) {
    const auto after = cpu_ticks(runs[i].child->pid());
    ASSERT_TRUE(after.has_value() && before[i] >= 0) << runs[i].what;
    EXPECT_LE(*after - before[i], allowed) << runs[i].what << " used " << *after - before[i]
                                           << " ticks of " << ticks_per_second << " a second";
  }

  // Each request arrives while the loop sleeps; the best of a few shows the wake-up path, which
  // answers in a few milliseconds. Missing it, the answer would wait for the loop's own
  // once-a-second look.
  for (auto& run : runs) {
    Client client(*run.port);
    ASSERT_TRUE(client.connected()) << run.what;
    auto best = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const auto sent = std::chrono::steady_clock::now();
      const auto reply = client.ask(R"({"id":3,"method":"session.inspect"})");
      best = std::min(best, std::chrono::steady_clock::now() - sent);
      ASSERT_TRUE(reply.has_value()) << run.what;
      EXPECT_NE(reply->find(R"("ok":true)"), std::string::npos) << *reply;
    }
    EXPECT_LT(best, std::chrono::milliseconds(250))
        << run.what << ": best answer after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(best).count() << " ms";
    EXPECT_EQ(client.ask(R"({"id":4,"method":"app.quit"})"), R"({"id":4,"ok":true,"result":{}})");
    EXPECT_EQ(run.child->wait_for(30), std::optional<int>(0)) << run.child->err();
  }
}

}  // namespace
