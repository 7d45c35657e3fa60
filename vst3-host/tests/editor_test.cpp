#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "tessaphon/log/capture.hpp"
#include "test_plugin_access.hpp"

namespace tessaphon::vst3_host {
namespace {

using namespace std::chrono_literals;

// A second X client: plays the window manager and reads windows back.
class XObserver {
 public:
  XObserver() : c_(xcb_connect(nullptr, nullptr)) {}
  ~XObserver() { xcb_disconnect(c_); }
  std::pair<int, int> size(std::uint32_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (g == nullptr) return {0, 0};
    std::pair<int, int> result{g->width, g->height};
    std::free(g);
    return result;
  }
  // The other client's requests reach the server in their own time: give them a moment.
  bool exists(std::uint32_t window) {
    for (int i = 0; i < 100; ++i) {
      auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
      std::free(g);
      if (g == nullptr) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  std::pair<std::uint32_t, std::uint32_t> fixed_size(std::uint32_t window) {
    auto* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    std::uint32_t words[18] = {};
    if (reply != nullptr && xcb_get_property_value_length(reply) == 72) std::memcpy(words, xcb_get_property_value(reply), 72);
    std::free(reply);
    return {words[7], words[8]};
  }
  void close(std::uint32_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
  }
  xcb_connection_t* c_;
};

class Vst3Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (xvfb-run)";
    log::capture_logger();
    plugins_.emplace();
    editor_ = plugins_->make(kEditorPluginId);
    link_ = editor_->editor_handle();
  }
  vst3_test::TestProbe& probe() { return plugins_->probe(); }
  ::testing::AssertionResult open_link() {
    const auto opened = link_->open();
    if (opened) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << opened.error();
    if (auto* capture = log::capture_logger()) {
      for (const auto& r : capture->records()) failure << "\n" << r.message;
    }
    return failure;
  }
  EditorHolder& holder() { return *editor_->instance().editor(); }
  std::uint32_t window_id() {
    EditorFrame* frame = holder().frame_for_test();
    return frame != nullptr ? static_cast<std::uint32_t>(frame->window_id()) : 0;
  }
  // Services the editor until `done` holds, as frames would.
  template <typename Done>
  bool serve_until(Done&& done) {
    for (int i = 0; i < 400; ++i) {
      link_->take_param_changes();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::optional<TestPlugins> plugins_;
  std::unique_ptr<Vst3Plugin> editor_;
  std::unique_ptr<dsp::PluginEditorHandle> link_;
};

TEST_F(Vst3Editor, OpensOnceAndClosesCleanly) {
  ASSERT_TRUE(open_link());
  ASSERT_TRUE(editor_->open_editor());  // raises the window already open
  EXPECT_EQ(probe().views_created, 1);
  EXPECT_EQ(probe().attaches, 1);
  EXPECT_TRUE(link_->is_open());
  XObserver x;
  EXPECT_EQ(x.size(window_id()), (std::pair{400, 300}));
  EXPECT_EQ(x.fixed_size(window_id()), (std::pair{400u, 300u}));
  EXPECT_TRUE(serve_until([&] { return probe().timers_fired > 0 && probe().fds_fired > 0; }));
  const std::uint32_t window = window_id();
  link_->close();
  EXPECT_FALSE(link_->is_open());
  EXPECT_EQ(probe().removals, 1);
  EXPECT_EQ(probe().views_released, 1);
  EXPECT_EQ(probe().handlers_freed, 2);  // the timer and the descriptor, once each
  EXPECT_FALSE(x.exists(window));
}

TEST_F(Vst3Editor, TheWindowManagersCloseEndsTheEditorAtTheNextFrame) {
  ASSERT_TRUE(open_link());
  const std::uint32_t window = window_id();
  XObserver x;
  x.close(window);
  EXPECT_TRUE(serve_until([&] { return probe().removals == 1; }));
  EXPECT_FALSE(link_->is_open());
  EXPECT_EQ(probe().views_released, 1);
  EXPECT_FALSE(x.exists(window));
  ASSERT_TRUE(open_link());  // a fresh view in a fresh window
  EXPECT_EQ(probe().views_created, 2);
  link_->close();
}

TEST_F(Vst3Editor, AFailedAttachLeavesNoWindow) {
  XObserver x;
  probe().attach_fails = true;
  const auto opened = link_->open();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "the editor could not attach to its window");
  EXPECT_EQ(probe().frames_cleared, 1);
  EXPECT_EQ(probe().handlers_freed, 2);
  EXPECT_EQ(probe().views_released, 1);
  ASSERT_NE(probe().last_parent, 0u);
  EXPECT_FALSE(x.exists(static_cast<std::uint32_t>(probe().last_parent)));
  EXPECT_FALSE(link_->is_open());
}

TEST_F(Vst3Editor, ResizesWithNewFixedSizeHints) {
  probe().timer_ms = 0;
  probe().resize_width = 300;
  probe().resize_height = 200;
  ASSERT_TRUE(open_link());
  EXPECT_TRUE(serve_until([&] { return probe().resize_width == 0; }));
  EXPECT_EQ(probe().resize_answer, plugin_abi::vst3::kResultOk);
  XObserver x;
  bool resized = false;  // our requests reach the server in their own time
  for (int i = 0; i < 200 && !resized; ++i) {
    resized = x.fixed_size(window_id()) == std::pair{300u, 200u} && x.size(window_id()) == std::pair{300, 200};
    if (!resized) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(resized);
  abi::IPlugFrame* frame = holder().frame_for_test();
  EXPECT_EQ(frame->resizeView(nullptr, nullptr), plugin_abi::vst3::kInvalidArgument);
  link_->close();
}

TEST_F(Vst3Editor, WindowSizesComeFromTheViewClamped) {
  const struct {
    bool fails;
    int width;
    int height;
    std::pair<int, int> window;
  } cases[] = {{true, 10, 10, {400, 300}}, {false, 0, 0, {1, 1}}, {false, 20000, 20000, {16384, 16384}}};
  XObserver x;
  for (const auto& c : cases) {
    probe().get_size_fails = c.fails;
    probe().view_width = c.width;
    probe().view_height = c.height;
    ASSERT_TRUE(open_link());
    // The window's requests reach the server in their own time.
    auto size = x.size(window_id());
    for (int i = 0; i < 200 && size != c.window; ++i) {
      std::this_thread::sleep_for(10ms);
      size = x.size(window_id());
    }
    EXPECT_EQ(size, c.window) << c.width;
    link_->close();
  }
  EXPECT_EQ(view_size({50, 0, 10, 10}).first, 1.0);
}

TEST_F(Vst3Editor, RefusesOtherThreadsAndPlugInsWithoutAView) {
  std::string error;
  std::thread([&] { error = link_->open().error(); }).join();
  EXPECT_EQ(error, "plugin editors must be opened on the main thread");
  probe().no_view = true;
  EXPECT_EQ(link_->open().error(), "this plugin has no editor");
  auto gain = plugins_->make(kGainPluginId);
  EXPECT_EQ(gain->open_editor().error(), "this plugin has no editor");
}

TEST_F(Vst3Editor, EditsMadeInTheEditorComeBackAsPlainValues) {
  ComPtr<HostContext> host = editor_->instance().host();
  host->performEdit(11, 0.3);
  host->performEdit(99, 0.3);  // not a parameter of the descriptor
  host->performEdit(12, 0.9);
  host->performEdit(11, 0.4);
  const auto changes = link_->take_param_changes();
  EXPECT_EQ(changes, (std::vector<dsp::ParamChange>{{"11", 0.4f}, {"12", 0.9f}}));
  EXPECT_FALSE(link_->take_state_dirty());
  EXPECT_EQ(link_->value_text("11", 0.5f), "0.50 hz");
  EXPECT_EQ(link_->value_text("12", 0.5f), "50 %");
  EXPECT_EQ(link_->value_text("13", 1.0f), std::nullopt);  // a toggle: the caller formats it
  EXPECT_EQ(holder().param_text(13, 1.0), std::nullopt);   // the plug-in's text is only spaces
  link_->set_param("12", 0.25f);
  EXPECT_EQ(editor_->instance().controller()->getParamNormalized(12), 0.25);
  holder().set_param_normalized(12, 1.7);
  EXPECT_EQ(editor_->instance().controller()->getParamNormalized(12), 1.0);
  holder().set_param_normalized(12, std::nan(""));
  EXPECT_EQ(editor_->instance().controller()->getParamNormalized(12), 1.0);
}

TEST_F(Vst3Editor, DestroyingThePlugInClosesItsEditor) {
  ASSERT_TRUE(open_link());
  const std::uint32_t window = window_id();
  link_.reset();
  editor_.reset();
  EXPECT_EQ(probe().removals, 1);
  XObserver x;
  EXPECT_FALSE(x.exists(window));
}

TEST_F(Vst3Editor, DestroyedOffTheMainThreadTheViewIsAbandonedUntouched) {
  auto* capture = log::capture_logger();
  capture->clear();
  ASSERT_TRUE(open_link());
  ModuleRef module = editor_->instance().module();
  link_.reset();
  std::thread([&] { editor_.reset(); }).join();
  EXPECT_EQ(probe().removals, 0);
  EXPECT_EQ(probe().views_released, 0);
  EXPECT_TRUE(module->keep_loaded);
  int warnings = 0;
  for (const auto& r : capture->records()) {
    warnings += r.message == "vst3: editor still open while its plugin is destroyed off the main thread";
  }
  EXPECT_EQ(warnings, 1);
}

void open_without_display() {
  unsetenv("DISPLAY");
  auto* capture = log::capture_logger();
  TestPlugins plugins;
  auto editor = plugins.make(kEditorPluginId);
  const std::string sentence = "plugin editors need an X11 display (XWayland on Wayland desktops)";
  if (editor->open_editor().error() != sentence) std::_Exit(2);
  if (editor->open_editor().error() != sentence) std::_Exit(3);
  int warnings = 0;
  for (const auto& r : capture->records()) {
    warnings += r.target == "tessaphon_vst3_host::ffi::window" &&
                r.message.starts_with("vst3: no X11 display for plugin editors: ");
  }
  std::_Exit(warnings == 1 ? 0 : 4);
}

TEST(Vst3EditorWithoutX, SaysXWaylandIsNeededAndWarnsOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(open_without_display(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessaphon::vst3_host
