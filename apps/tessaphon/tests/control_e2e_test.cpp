// The control methods as a client on the same machine sees them: the real program under a
// (virtual) X server, driven over its control port on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "process_runner.hpp"
#include "tessaphon/gui/testing/x11_probe.hpp"

using nlohmann::json;
using tessaphon::gui::testing::X11Probe;
using tessaphon::test::Spawned;
using tessaphon::test::TempDir;

namespace {

// One connection, one request line at a time.
class Client {
 public:
  explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Client() { close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }

  std::string ask(const std::string& line) {
    const std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    std::string reply;
    char c;
    while (read(fd_, &c, 1) == 1 && c != '\n') reply += c;
    return reply;
  }

 private:
  int fd_;
  bool connected_ = false;
};

class ControlE2e : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    if (!X11Probe().connected()) GTEST_SKIP() << "cannot reach the X display";
    child_.emplace(std::vector<std::string>{"--no-audio", "--control", "0"},
                   tessaphon::test::EnvChanges{{"TESSAPHON_CONFIG_DIR", dir_.path().string()}},
                   true);
    port_ = child_->poll(30, [&]() -> std::optional<int> {
      static const std::regex line("TESSAPHON_CONTROL_PORT=([0-9]+)\n");
      std::smatch m;
      const std::string out = child_->out();
      if (std::regex_search(out, m, line)) return std::stoi(m[1]);
      return std::nullopt;
    });
    ASSERT_TRUE(port_.has_value()) << child_->err();
  }

  TempDir dir_;
  std::optional<Spawned> child_;
  std::optional<int> port_;
};

TEST_F(ControlE2e, MethodsAnswerOnOneConnectionAndQuitEndsTheRun) {
  Client client(*port_);
  ASSERT_TRUE(client.connected());

  const json played =
      json::parse(client.ask(R"({"id":1,"method":"command","params":{"command":"transport.play"}})"));
  EXPECT_EQ(played["id"], 1);
  EXPECT_EQ(played["ok"], true) << played;

  EXPECT_EQ(client.ask(R"({"id":2,"method":"command","params":{}})"),
            R"({"error":"unknown command ``","id":2,"ok":false})");
  EXPECT_EQ(client.ask(R"({"id":3,"method":"ui.click","params":{"x":5,"y":5}})"),
            R"({"error":"unknown method `ui.click`","id":3,"ok":false})");
  EXPECT_EQ(client.ask(R"({"id":4,"method":"audio.health"})"),
            R"({"error":"no audio output","id":4,"ok":false})");

  const json parity = json::parse(client.ask(R"({"id":5,"method":"engine.parity"})"));
  ASSERT_EQ(parity["ok"], true) << parity;
  for (const char* key : {"total", "implemented", "percent", "per_menu", "missing"})
    EXPECT_TRUE(parity["result"].contains(key)) << key;

  const json listed =
      json::parse(client.ask(R"({"id":6,"method":"engine.commands","params":{"filter":"MIX"}})"));
  ASSERT_EQ(listed["ok"], true) << listed;
  std::vector<std::string> ids;
  for (const auto& entry : listed["result"]) ids.push_back(entry["id"]);
  for (const char* id : {"window.mix", "window.toggle_mix_edit", "window.mix_separate",
                         "window.narrow_mix", "view.mix_section", "ui.bounce_dialog"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;

  const json inspected =
      json::parse(client.ask(R"({"id":7,"method":"document.inspect","params":{"detail":"full"}})"));
  EXPECT_EQ(inspected["ok"], true) << inspected;
  EXPECT_TRUE(inspected["result"].is_object());

  EXPECT_EQ(client.ask(R"({"method":"app.quit"})"), R"({"id":null,"ok":true,"result":{}})");
  EXPECT_EQ(child_->wait_for(30), std::optional<int>(0)) << child_->err();
}

}  // namespace
