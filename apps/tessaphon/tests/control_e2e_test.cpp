// The control methods as a client on the same machine sees them: the real program under a
// (virtual) X server, driven over its control port on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "process_runner.hpp"
#include "tessaphon/gui/testing/x11_probe.hpp"

using nlohmann::json;
using tessaphon::gui::testing::X11Probe;
using tessaphon::test::Spawned;
using tessaphon::test::TempDir;

namespace {

// What Client::read_line gives when the server closed the connection before a whole line.
const std::string kClosed = "<closed>";

// Guards against hangs only.
constexpr int kHangGuardSeconds = 60;

// One connection to the control port.
class Client {
 public:
  explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const timeval guard{kHangGuardSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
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

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The next line without its line feed; kClosed when the stream ends (or fails) first.
  std::string read_line() {
    for (;;) {
      if (const auto feed = pending_.find('\n', scanned_); feed != std::string::npos) {
        std::string line = pending_.substr(0, feed);
        pending_.erase(0, feed + 1);
        scanned_ = 0;
        return line;
      }
      scanned_ = pending_.size();
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kClosed;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  std::string ask(const std::string& line) {
    if (!send(line + "\n")) return kClosed;
    return read_line();
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string pending_;
  std::size_t scanned_ = 0;
};

class ControlE2e : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    if (!X11Probe().connected()) GTEST_SKIP() << "cannot reach the X display";
    launch();
  }

  // Starts the program on the settings folder and waits for its control port.
  void launch() {
    child_.reset();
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
  // Scripted input is answered once it reached a pass of the real window.
  EXPECT_EQ(client.ask(R"({"id":3,"method":"ui.click","params":{"x":5,"y":5}})"),
            R"({"id":3,"ok":true,"result":{}})");
  EXPECT_EQ(client.ask(
                R"({"id":31,"method":"ui.drag","params":{"x":5,"y":5,"to_x":50,"to_y":40,"steps":3}})"),
            R"({"id":31,"ok":true,"result":{}})");
  EXPECT_EQ(client.ask(R"({"id":32,"method":"ui.text","params":{"text":"take"}})"),
            R"({"id":32,"ok":true,"result":{}})");
  EXPECT_EQ(client.ask(R"({"id":33,"method":"ui.key","params":{"key":"esc"}})"),
            R"({"id":33,"ok":true,"result":{}})");
  EXPECT_EQ(client.ask(R"({"id":34,"method":"ui.key","params":{"key":"nokey"}})"),
            R"({"error":"unknown key `nokey`","id":34,"ok":false})");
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

namespace {

TEST_F(ControlE2e, MalformedLinesAreAnsweredOnceAndCloseTheirConnection) {
  const std::string too_deep = "{\"method\":\"m\",\"params\":" + std::string(128, '[') + "0" +
                               std::string(128, ']') + "}";
  struct Case {
    const char* name;
    std::string sent;
    std::string reply;  // kClosed: closed without a reply
  };
  const Case cases[] = {
      {"an array", "[1,2]\n",
       R"({"error":"not a request: expected a JSON object; closing the connection","ok":false})"},
      {"no method, and the id is not echoed", "{\"id\":3}\n",
       R"({"error":"not a request: no string `method`; closing the connection","ok":false})"},
      {"trailing characters", "{\"method\":\"m\"} x\n",
       R"({"error":"bad JSON: parse error at line 1, column 16: syntax error while parsing value - invalid literal; last read: '\"m\"} x'; expected end of input; closing the connection","ok":false})"},
      {"cut short", "{\"method\":\"m\"\n",
       R"({"error":"bad JSON: parse error at line 1, column 14: syntax error while parsing object - unexpected end of input; expected '}'; closing the connection","ok":false})"},
      {"one level too deep", too_deep + "\n",
       R"({"error":"bad JSON: parse error at line 1, column 151: nesting deeper than 128 levels; closing the connection","ok":false})"},
      {"invalid UTF-8", "{\"method\":\"\xff\"}\n", kClosed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(*port_);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(c.sent));
    EXPECT_EQ(client.read_line(), c.reply);
    if (c.reply != kClosed) {
      EXPECT_EQ(client.read_line(), kClosed);
    }
  }
  // The program still serves.
  Client after(*port_);
  EXPECT_EQ(after.ask(R"({"id":1,"method":"ui.none"})"),
            R"({"error":"unknown method `ui.none`","id":1,"ok":false})");
}

TEST_F(ControlE2e, LineLongerThanTheLimitIsRefused) {
  std::string line = "{\"method\":\"big\"}";
  line.resize(90'527'065, ' ');  // one byte over the limit, and no line feed yet
  Client client(*port_);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.send(line));
  EXPECT_EQ(
      client.read_line(),
      R"({"error":"request line longer than 90527064 bytes; closing the connection","ok":false})");
  EXPECT_EQ(client.read_line(), kClosed);
}

TEST_F(ControlE2e, SeventeenthConnectionIsRefusedWhileSixteenAreServed) {
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 16; ++i) {
    clients.push_back(std::make_unique<Client>(*port_));
    ASSERT_TRUE(clients.back()->connected());
    // Answered, so this connection surely holds its place before the next one comes.
    EXPECT_EQ(clients.back()->ask(R"({"id":0,"method":"ui.none"})"),
              R"({"error":"unknown method `ui.none`","id":0,"ok":false})");
  }
  Client refused(*port_);
  EXPECT_EQ(refused.read_line(), R"({"error":"too many control connections","ok":false})");
  EXPECT_EQ(refused.read_line(), kClosed);
  for (auto& client : clients)
    EXPECT_EQ(client->ask(R"({"id":1,"method":"ui.none"})"),
              R"({"error":"unknown method `ui.none`","id":1,"ok":false})");
}

// Sixteen clients each keep a window of requests in flight; every reply must come back on its
// own connection, in order, carrying its own request's id.
TEST_F(ControlE2e, SixteenPipelinedClientsGetEveryReplyMatchedToItsRequest) {
  constexpr int kClients = 16;
  constexpr int kRequests = 10'000;
  constexpr int kWindow = 32;
  struct Outcome {
    int matched = 0;
    std::string first_fault;
  };
  std::vector<Outcome> outcomes(kClients);
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      Outcome& outcome = outcomes[c];
      Client client(*port_);
      if (!client.connected()) {
        outcome.first_fault = "cannot connect";
        return;
      }
      const auto request = [c](int k) {
        return json{{"id", {{"client", c}, {"n", k}}}, {"method", "session.inspect"}}.dump() +
               "\n";
      };
      int sent = 0;
      for (; sent < kWindow; ++sent) client.send(request(sent));
      for (int k = 0; k < kRequests; ++k) {
        const std::string line = client.read_line();
        const json reply = json::parse(line, nullptr, false);
        const json expected_id = {{"client", c}, {"n", k}};
        if (reply.is_discarded() || reply.value("id", json()) != expected_id ||
            reply.value("ok", false) != true || !reply.contains("result") ||
            !reply["result"].contains("tracks")) {
          outcome.first_fault = "reply " + std::to_string(k) + ": " + line.substr(0, 200);
          return;
        }
        ++outcome.matched;
        if (sent < kRequests) client.send(request(sent++));
      }
    });
  }
  for (auto& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  int matched = 0;
  for (int c = 0; c < kClients; ++c) {
    EXPECT_EQ(outcomes[c].first_fault, "") << "client " << c;
    matched += outcomes[c].matched;
  }
  EXPECT_EQ(matched, kClients * kRequests);
  std::printf("%d requests over %d connections in %.1f s: %.0f a second\n", matched, kClients,
              seconds, matched / seconds);
}

}  // namespace

namespace {

// One command over the control port; the reply's result, or null with the failure reported.
json command_result(Client& client, int id, const std::string& command, const json& params) {
  const json request = {{"id", id}, {"method", "command"}, {"params", {{"command", command}, {"params", params}}}};
  const json reply = json::parse(client.ask(request.dump()));
  EXPECT_EQ(reply["ok"], true) << command << ": " << reply;
  return reply.value("result", json());
}

TEST_F(ControlE2e, TracksAreCreatedRoutedFoldedGroupedAndUndone) {
  Client client(*port_);
  ASSERT_TRUE(client.connected());
  const json made = command_result(client, 1, "track.new", {{"rows", {{{"name", "Kick"}}, {{"name", "Snare"}}}}});
  ASSERT_EQ(made["tracks"].size(), 2u);
  const json routed = command_result(client, 2, "track.output", {{"tracks", {"Kick", "Snare"}}, {"output", "Drum Sub"}});
  ASSERT_TRUE(routed["output"].contains("Bus")) << routed;
  const json folded = command_result(client, 3, "track.move_to_new_folder", {{"tracks", {"Kick", "Snare"}}, {"name", "Drums"}});
  const json grouped = command_result(client, 4, "track.group", {{"tracks", {"Kick", "Snare"}}, {"name", "Kit"}});
  ASSERT_TRUE(grouped.contains("group"));

  json session = json::parse(client.ask(R"({"id":5,"method":"document.inspect","params":{"detail":"full"}})"));
  ASSERT_EQ(session["ok"], true) << session;
  const std::string text = session["result"].dump();
  for (const char* part : {"\"Kick\"", "\"Snare\"", "\"Drums\"", "\"Drums Bus\"", "\"Drum Sub\"", "\"Kit\""})
    EXPECT_NE(text.find(part), std::string::npos) << part;

  // Undo takes back the group, then the folder; the tracks and their bus stay.
  command_result(client, 6, "edit.undo", json::object());
  command_result(client, 7, "edit.undo", json::object());
  session = json::parse(client.ask(R"({"id":8,"method":"document.inspect","params":{"detail":"full"}})"));
  const std::string undone = session["result"].dump();
  EXPECT_EQ(undone.find("\"Kit\""), std::string::npos);
  EXPECT_EQ(undone.find("\"Drums Bus\""), std::string::npos);
  EXPECT_NE(undone.find("\"Drum Sub\""), std::string::npos);
  EXPECT_NE(undone.find("\"Snare\""), std::string::npos);
  EXPECT_EQ(folded["folder"].is_number(), true);

  EXPECT_EQ(client.ask(R"({"method":"app.quit"})"), R"({"id":null,"ok":true,"result":{}})");
  EXPECT_EQ(child_->wait_for(30), std::optional<int>(0)) << child_->err();
}

}  // namespace

namespace {

// The autosaved session files under the settings folder's "Autosave" folder.
std::vector<std::filesystem::path> autosaved_sessions(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const auto& path = it->path();
    if (path.filename() == "session.tssn" && path.parent_path().parent_path().filename() == "Autosave")
      found.push_back(path);
  }
  return found;
}

TEST_F(ControlE2e, AChangedSessionIsAutosavedAndSaveAsRemovesItsStore) {
  Client client(*port_);
  ASSERT_TRUE(client.connected());
  const auto changed = std::chrono::steady_clock::now();
  command_result(client, 1, "track.new", {{"rows", {{{"name", "Kick"}}}}});
  const auto stored = child_->poll(20, [&]() -> std::optional<std::filesystem::path> {
    const auto found = autosaved_sessions(dir_.path());
    if (found.empty()) return std::nullopt;
    return found.front();
  });
  ASSERT_TRUE(stored.has_value()) << child_->err();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - changed).count();
  RecordProperty("seconds_until_stored", std::to_string(seconds));
  std::printf("the changed session was in its store after %.2f s\n", seconds);

  const std::string target = (dir_.path() / "Songs" / "first").string();
  command_result(client, 2, "session.save_as", {{"path", target}});
  const bool removed = child_->poll(20, [&]() -> bool { return !std::filesystem::exists(stored->parent_path()); });
  EXPECT_TRUE(removed) << stored->parent_path();
  EXPECT_TRUE(std::filesystem::is_regular_file(target + ".tssn"));

  EXPECT_EQ(client.ask(R"({"method":"app.quit"})"), R"({"id":null,"ok":true,"result":{}})");
  EXPECT_EQ(child_->wait_for(30), std::optional<int>(0)) << child_->err();
}

}  // namespace

namespace {

// The floating windows' panels of a written layout, each window as one string of names; a window
// of one group is written in its short form.
std::vector<std::string> floating_panels(const json& layout) {
  std::vector<std::string> out;
  for (const auto& window : layout["layout"]["floating"]) {
    std::string names;
    const auto add = [&](const json& panels) {
      for (const auto& panel : panels) names += panel.get<std::string>() + " ";
    };
    if (window.contains("panels")) add(window["panels"]);
    else for (const auto& group : window["column"]["groups"]) add(group["panels"]);
    out.push_back(names);
  }
  return out;
}

TEST_F(ControlE2e, AFloatedPanelIsStoredAndComesBackAtTheNextStart) {
  {
    Client client(*port_);
    ASSERT_TRUE(client.connected());
    const json floated = command_result(
        client, 1, "ui.dock", {{"operation", "float"}, {"panel", "clips"}, {"rect", {100, 50, 300, 200}}});
    EXPECT_EQ(floating_panels(floated["docking"]), std::vector<std::string>{"clips "}) << floated;
    EXPECT_EQ(client.ask(R"({"method":"app.quit"})"), R"({"id":null,"ok":true,"result":{}})");
  }
  ASSERT_EQ(child_->wait_for(30), std::optional<int>(0)) << child_->err();
  const json stored = json::parse(tessaphon::test::read_all(dir_.path() / "ui.json"));
  EXPECT_EQ(floating_panels(stored["docking"]), std::vector<std::string>{"clips "});

  launch();
  ASSERT_TRUE(port_.has_value());
  Client client(*port_);
  ASSERT_TRUE(client.connected());
  // The running state, unchanged, as "ui.set" answers it.
  const json running = command_result(client, 2, "ui.set", json::object());
  EXPECT_EQ(floating_panels(running["ui"]["docking"]), std::vector<std::string>{"clips "});
  EXPECT_EQ(running["ui"]["docking"]["layout"]["floating"][0]["rect"], json({100.0, 50.0, 300.0, 200.0}));
  EXPECT_EQ(client.ask(R"({"method":"app.quit"})"), R"({"id":null,"ok":true,"result":{}})");
  EXPECT_EQ(child_->wait_for(30), std::optional<int>(0)) << child_->err();
}

}  // namespace
