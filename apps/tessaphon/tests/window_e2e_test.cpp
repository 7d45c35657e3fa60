// The program as a user starts it on a desktop: under a (virtual) X server, with its window, its
// control port and its settings folder, looked at from outside.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "process_runner.hpp"
#include "tessaphon/gui/rgba_image.hpp"
#include "tessaphon/tssn/base64.hpp"
#include "tessaphon/gui/testing/x11_probe.hpp"

namespace fs = std::filesystem;
using tessaphon::gui::testing::X11Probe;
using tessaphon::test::read_all;
using tessaphon::test::Spawned;
using tessaphon::test::TempDir;

namespace {

const std::string kTitle = "Untitled \u2014 Tessaphon";

class WindowE2e : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    if (!probe_.connected()) GTEST_SKIP() << "cannot reach the X display";
  }

  // The one window of `child` with the session's title (a new session's unless told), once it
  // is shown.
  std::optional<unsigned long> window_of(Spawned& child, const std::string& title = kTitle) {
    return child.poll(30, [&]() -> std::optional<unsigned long> {
      for (unsigned long w : probe_.windows_titled(title))
        if (probe_.pid(w) == child.pid()) return w;
      return std::nullopt;
    });
  }

  X11Probe probe_;
  TempDir dir_;
  fs::path settings_ = dir_.path() / "settings";
};

std::optional<int> announced_port(Spawned& child) {
  return child.poll(30, [&]() -> std::optional<int> {
    static const std::regex line("TESSAPHON_CONTROL_PORT=([0-9]+)\n");
    std::smatch m;
    const std::string out = child.out();
    if (std::regex_search(out, m, line)) return std::stoi(m[1]);
    return std::nullopt;
  });
}

bool connects(const char* address, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  close(fd);
  return ok;
}

// Sends one request line and reads one reply line.
std::string request(int port, const std::string& line) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return {};
  }
  const std::string text = line + "\n";
  (void)!write(fd, text.data(), text.size());
  std::string reply;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') reply += c;
  close(fd);
  return reply;
}

TEST_F(WindowE2e, OpensOneWindowListensOnLoopbackAndEndsWhenClosed) {
  Spawned child({"--no-audio", "--control", "0"}, {{"TESSAPHON_CONFIG_DIR", settings_.string()}},
                true);
  const auto port = announced_port(child);
  ASSERT_TRUE(port.has_value()) << child.err();
  const auto window = window_of(child);
  ASSERT_TRUE(window.has_value()) << child.err();
  EXPECT_EQ(probe_.wm_class(*window), "com.vantor.tessaphon/com.vantor.tessaphon");
  EXPECT_EQ(probe_.size(*window), (std::array<int, 2>{1600, 1000}));

  EXPECT_TRUE(connects("127.0.0.1", *port));
  EXPECT_FALSE(connects("127.0.0.2", *port));  // bound to 127.0.0.1 alone, not all of loopback

  probe_.send_delete_window(*window);
  EXPECT_EQ(child.wait_for(30), std::optional<int>(0)) << child.err();
  // The exit hook stored the window's state.
  EXPECT_NE(read_all(settings_ / "ui.json").find("\"window_size\": [\n    1600.0,\n    1000.0\n  ]"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(settings_ / "logs" / "tessaphon.log"));
}

TEST_F(WindowE2e, QuitOverTheControlPortEndsTheRun) {
  Spawned child({"--no-audio", "--control", "0"}, {{"TESSAPHON_CONFIG_DIR", settings_.string()}},
                true);
  const auto port = announced_port(child);
  ASSERT_TRUE(port.has_value()) << child.err();
  ASSERT_TRUE(window_of(child).has_value());
  EXPECT_EQ(request(*port, R"({"id":7,"method":"app.quit"})"), R"({"id":7,"ok":true,"result":{}})");
  EXPECT_EQ(child.wait_for(30), std::optional<int>(0)) << child.err();
}

TEST_F(WindowE2e, DemoStartsWithTheDemoSessionOpen) {
  Spawned child({"--demo", "--no-audio", "--control", "0"},
                {{"TESSAPHON_CONFIG_DIR", settings_.string()}}, true);
  const auto port = announced_port(child);
  ASSERT_TRUE(port.has_value()) << child.err();
  ASSERT_TRUE(window_of(child, "Midnight Groove \u2014 Tessaphon").has_value()) << child.err();

  const auto inspected = nlohmann::json::parse(
      request(*port, R"({"id":1,"method":"document.inspect","params":{"detail":"summary"}})"),
      nullptr, false);
  ASSERT_TRUE(inspected.is_object()) << child.err();
  ASSERT_EQ(inspected["ok"], true) << inspected;
  const auto& session = inspected["result"];
  EXPECT_EQ(session["name"], "Midnight Groove");
  EXPECT_EQ(session["dirty"], false);
  std::vector<std::string> names;
  for (const auto& track : session["tracks"]) names.push_back(track["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Kick", "Snare", "Hats", "Bass", "Pad", "Keys", "Lead",
                                             "Verb", "Master"}));

  EXPECT_EQ(request(*port, R"({"id":2,"method":"app.quit"})"), R"({"id":2,"ok":true,"result":{}})");
  EXPECT_EQ(child.wait_for(30), std::optional<int>(0)) << child.err();
}

TEST_F(WindowE2e, StoredWindowSizeIsUsedOnlyWhenLargeEnough) {
  struct Case {
    const char* stored;
    std::array<int, 2> size;
  };
  const Case cases[] = {
      {"{\"window_size\": [1280, 800]}", {1280, 800}},
      {"{\"window_size\": [800, 700]}", {1600, 1000}},
  };
  for (const auto& c : cases) {
    fs::create_directories(settings_);
    std::ofstream(settings_ / "ui.json") << c.stored;
    Spawned child({"--no-audio"}, {{"TESSAPHON_CONFIG_DIR", settings_.string()}}, true);
    const auto window = window_of(child);
    ASSERT_TRUE(window.has_value()) << child.err();
    EXPECT_EQ(probe_.size(*window), c.size) << c.stored;
    probe_.send_delete_window(*window);
    EXPECT_EQ(child.wait_for(30), std::optional<int>(0));
  }
}

// Preferences off: ui.json is neither read nor written, and no log file is opened.
TEST_F(WindowE2e, NoPrefsIgnoresStoredSettingsAndWritesNothing) {
  fs::create_directories(settings_);
  const std::string stored = "{\"window_size\": [1280, 800]}";
  std::ofstream(settings_ / "ui.json") << stored;
  Spawned child({"--no-audio"},
                {{"TESSAPHON_CONFIG_DIR", settings_.string()}, {"TESSAPHON_NO_PREFS", "1"}}, true);
  const auto window = window_of(child);
  ASSERT_TRUE(window.has_value()) << child.err();
  EXPECT_EQ(probe_.size(*window), (std::array<int, 2>{1600, 1000}));
  probe_.send_delete_window(*window);
  EXPECT_EQ(child.wait_for(30), std::optional<int>(0));
  EXPECT_FALSE(fs::exists(settings_ / "logs"));
  EXPECT_EQ(read_all(settings_ / "ui.json"), stored);
}

// A damaged ui.json never stops start-up; it is reported, the defaults are used, and the file is
// kept as it was for the user to repair.
TEST_F(WindowE2e, DamagedSettingsAreReportedAndKept) {
  fs::create_directories(settings_);
  const std::string damaged = "{\"window_size\": [1280, ";
  std::ofstream(settings_ / "ui.json") << damaged;
  Spawned child({"--no-audio"}, {{"TESSAPHON_CONFIG_DIR", settings_.string()}}, true);
  const auto window = window_of(child);
  ASSERT_TRUE(window.has_value()) << child.err();
  EXPECT_EQ(probe_.size(*window), (std::array<int, 2>{1600, 1000}));
  probe_.send_delete_window(*window);
  EXPECT_EQ(child.wait_for(30), std::optional<int>(0));
  EXPECT_NE(child.err().find(" WARN  [main] tessaphon: Settings could not be restored: "),
            std::string::npos)
      << child.err();
  EXPECT_EQ(read_all(settings_ / "ui.json"), damaged);
}

TEST_F(WindowE2e, ScreenshotsComeBackInlineAndInAFileAtTheWindowsSize) {
  Spawned child({"--no-audio", "--control", "0"}, {{"TESSAPHON_CONFIG_DIR", settings_.string()}},
                true);
  const auto port = announced_port(child);
  ASSERT_TRUE(port.has_value()) << child.err();
  const auto window = window_of(child);
  ASSERT_TRUE(window.has_value()) << child.err();
  const std::array<int, 2> size = probe_.size(*window);
  const auto png_size = [](const std::vector<std::uint8_t>& bytes) {
    const auto image = tessaphon::gui::decode_png_rgba(bytes);
    return image ? std::array<int, 2>{static_cast<int>(image->width), static_cast<int>(image->height)}
                 : std::array<int, 2>{0, 0};
  };

  // A capture is cancelled when the window's focus changes before the frame is drawn, as it may
  // while a freshly mapped window settles; a client asks again then, and so does the test.
  int asked = 0;  // the program numbers every request it takes
  const auto screenshot = [&](const nlohmann::json& line) {
    nlohmann::json reply;
    for (int attempt = 0; attempt < 5; ++attempt) {
      ++asked;
      reply = nlohmann::json::parse(request(*port, line.dump()));
      if (reply["ok"] == true || !reply["error"].get<std::string>().starts_with("screenshot canceled")) break;
    }
    return reply;
  };
  const auto inline_reply = screenshot(nlohmann::json{{"id", 1}, {"method", "ui.screenshot"}});
  ASSERT_EQ(inline_reply["ok"], true) << inline_reply.dump().substr(0, 300);
  const auto& shot = inline_reply["result"];
  EXPECT_EQ(shot["request"], asked);
  EXPECT_EQ((std::array<int, 2>{shot["width"], shot["height"]}), size);
  const auto bytes = tessaphon::tssn::base64_decode(shot["png_base64"].get<std::string>());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(png_size(*bytes), size);

  const std::string path = (dir_.path() / "shot.png").string();
  const auto file_reply = screenshot(nlohmann::json{{"id", 2}, {"method", "ui.screenshot"}, {"params", {{"path", path}}}});
  ASSERT_EQ(file_reply["ok"], true) << file_reply;
  EXPECT_EQ(file_reply["result"]["path"], path);
  EXPECT_EQ(file_reply["result"]["request"], asked);
  const std::string written = read_all(path);
  EXPECT_EQ(png_size(std::vector<std::uint8_t>(written.begin(), written.end())), size);

  probe_.send_delete_window(*window);
  EXPECT_EQ(child.wait_for(30), std::optional<int>(0)) << child.err();
}

}  // namespace
