#include "tessaphon/editor_window/editor_display.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/editor_window/main_thread.hpp"

namespace tessaphon::editor_window {
namespace {

DisplayTexts test_texts(int* warnings, std::string* reason) {
  DisplayTexts texts;
  texts.warn_no_display = [warnings, reason](std::string_view why) {
    ++*warnings;
    *reason = std::string(why);
  };
  texts.no_display = "no display here";
  texts.create_failed = "cannot make it: ";
  return texts;
}

TEST(EditorSize, ClampsToWholePixelsInRange) {
  const struct {
    double in;
    std::uint16_t out;
  } cases[] = {{0.5, 1}, {0.0, 1}, {-3.0, 1}, {1e9, 16384}, {300.7, 300}, {16384.0, 16384}};
  for (const auto& c : cases) EXPECT_EQ(clamp_editor_size(c.in), c.out) << c.in;
  EXPECT_EQ(clamp_editor_size(std::nan("")), 1);
}

TEST(MainThread, OnlyTheInitialThreadCounts) {
  EXPECT_TRUE(is_main_thread());
  bool other = true;
  std::thread([&] { other = is_main_thread(); }).join();
  EXPECT_FALSE(other);
}

// Runs in a child process, where DISPLAY can go without touching the other tests.
void refuse_without_display() {
  unsetenv("DISPLAY");
  int warnings = 0;
  std::string reason;
  EditorDisplay display(test_texts(&warnings, &reason));
  const auto first = display.create_window("a", 10, 10);
  const auto second = display.create_window("b", 10, 10);
  EditorWindow window{1, true};
  const bool alive = display.window_alive(window);
  const bool ok = !first && first.error() == "no display here" && !second && second.error() == "no display here" &&
                  warnings == 1 && !reason.empty() && !alive;
  std::exit(ok ? 0 : 1);
}

TEST(EditorDisplayWithoutX, WarnsOnceAndRefusesEveryWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(refuse_without_display(), testing::ExitedWithCode(0), "");
}

// A second client that plays the window manager's part and reads properties back.
class Observer {
 public:
  Observer() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~Observer() { xcb_disconnect(connection_); }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }
  std::vector<std::uint8_t> property(xcb_window_t window, xcb_atom_t name) {
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::vector<std::uint8_t> bytes;
    if (reply != nullptr) {
      const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
      bytes.assign(data, data + xcb_get_property_value_length(reply));
      std::free(reply);
    }
    return bytes;
  }
  bool viewable(xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool result = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
  }
  void close(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_connection_t* connection_;
};

class EditorDisplayOnX : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (xvfb-run)";
  }
  int warnings_ = 0;
  std::string reason_;
  EditorDisplay display_{test_texts(&warnings_, &reason_)};
};

// Waits until a message sent by another client has reached our connection.
bool alive_after_round_trip(EditorDisplay& display, const EditorWindow& window) {
  bool alive = true;
  for (int i = 0; i < 200 && alive; ++i) {
    alive = display.window_alive(window);
    if (alive) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return alive;
}

TEST_F(EditorDisplayOnX, TitleClassAndFixedSizeGoOutWithTheWindow) {
  const std::string title = "Gain \xce\xb1\xce\xb2";
  auto window = display_.create_window(title, 0.5, 1e9);
  ASSERT_TRUE(window) << window.error() << ": " << reason_;
  Observer observer;
  const auto name = observer.property(window->id, XCB_ATOM_WM_NAME);
  const auto net_name = observer.property(window->id, observer.atom("_NET_WM_NAME"));
  EXPECT_EQ(std::string(name.begin(), name.end()), title);
  EXPECT_EQ(std::string(net_name.begin(), net_name.end()), title);
  const auto klass = observer.property(window->id, XCB_ATOM_WM_CLASS);
  EXPECT_EQ(std::string(klass.begin(), klass.end()), std::string("tessaphon\0Tessaphon\0", 20));
  const auto hints = observer.property(window->id, XCB_ATOM_WM_NORMAL_HINTS);
  ASSERT_EQ(hints.size(), 72u);
  std::uint32_t words[18];
  std::memcpy(words, hints.data(), sizeof words);
  EXPECT_EQ(words[0], 0x30u);
  EXPECT_EQ(words[5], 1u);
  EXPECT_EQ(words[6], 16384u);
  EXPECT_EQ(words[7], 1u);
  EXPECT_EQ(words[8], 16384u);
  EXPECT_FALSE(display_.window_alive(*window));  // not shown yet

  display_.resize_window(window->id, 300, 200);
  Observer again;
  const auto resized = again.property(window->id, XCB_ATOM_WM_NORMAL_HINTS);
  std::memcpy(words, resized.data(), sizeof words);
  EXPECT_EQ(words[5], 300u);
  EXPECT_EQ(words[6], 200u);
  EXPECT_EQ(words[7], 300u);
  EXPECT_EQ(words[8], 200u);
  display_.destroy_window(*window);
  EXPECT_EQ(warnings_, 0);
}

TEST_F(EditorDisplayOnX, TheWindowManagersCloseUnmapsOnlyThatWindow) {
  auto first = display_.create_window("one", 100, 100);
  auto second = display_.create_window("two", 100, 100);
  ASSERT_TRUE(first && second);
  display_.show_window(*first);
  display_.show_window(*second);
  EXPECT_TRUE(first->mapped);
  EXPECT_TRUE(display_.window_alive(*first));
  Observer observer;
  observer.close(first->id);
  EXPECT_FALSE(alive_after_round_trip(display_, *first));
  EXPECT_TRUE(display_.window_alive(*second));
  bool unmapped = false;  // our unmap reaches the server in its own time
  for (int i = 0; i < 200 && !unmapped; ++i) {
    unmapped = !observer.viewable(first->id);
    if (!unmapped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(unmapped);
  display_.show_window(*first);  // shown again, alive again
  EXPECT_TRUE(display_.window_alive(*first));
  display_.destroy_window(*first);
  display_.destroy_window(*second);
}

TEST_F(EditorDisplayOnX, RefusesOtherThreads) {
  std::string error;
  std::thread([&] {
    auto window = display_.create_window("x", 10, 10);
    if (!window) error = window.error();
  }).join();
  EXPECT_EQ(error, "not on the main thread");
}

}  // namespace
}  // namespace tessaphon::editor_window
