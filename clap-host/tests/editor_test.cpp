#include "editor.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "clap_fixture.hpp"
#include "run_loop.hpp"
#include "tessaphon/log/capture.hpp"

namespace tessaphon::clap_host {
namespace {

using namespace std::chrono_literals;

// A second X client that plays the window manager and reads windows back.
class WindowObserver {
 public:
  WindowObserver() : c_(xcb_connect(nullptr, nullptr)) {}
  ~WindowObserver() { xcb_disconnect(c_); }
  std::pair<int, int> size(std::uint32_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (g == nullptr) return {0, 0};
    std::pair<int, int> result{g->width, g->height};
    std::free(g);
    return result;
  }
  bool exists(std::uint32_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    std::free(g);
    return g != nullptr;
  }
  std::string text_property(std::uint32_t window, xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, XCB_ATOM_ANY, 0, 256), nullptr);
    std::string text;
    if (reply != nullptr) {
      text.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return text;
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
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
  }

 private:
  xcb_connection_t* c_;
};

class ClapEditor : public ClapFixture {
 protected:
  void SetUp() override {
    ClapFixture::SetUp();
    instance = make("gain");
    ASSERT_TRUE(instance);
    editor = instance->editor_handle();
    ASSERT_NE(editor, nullptr);
    gui = host_table<abi::HostGui>("clap.gui");
  }
  bool needs_display() { return std::getenv("DISPLAY") != nullptr; }
  ClapMainThreadShared& shared() { return *instance->handle().main_thread; }
  std::uint32_t window() { return shared().window ? shared().window->id : 0; }
  // Pumps as frames would until `done` holds; the other client's requests arrive in their own time.
  template <typename Done>
  bool pump_until(Done&& done) {
    for (int i = 0; i < 400; ++i) {
      (void)editor->take_param_changes();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::unique_ptr<ClapInstance> instance;
  std::unique_ptr<dsp::PluginEditorHandle> editor;
  const abi::HostGui* gui = nullptr;
};

TEST_F(ClapEditor, AFloatingEditorIsPreferredAndNeedsNoWindow) {
  probe.gui_floating = true;
  probe.gui_embedded = true;
  ASSERT_TRUE(editor->open());
  EXPECT_EQ(probe.gui_create, 1);
  EXPECT_TRUE(probe.gui_created_floating);
  EXPECT_EQ(probe.gui_set_parent, 0);
  EXPECT_EQ(probe.gui_set_scale, 1);
  EXPECT_STREQ(probe.gui_title, "Test Gain");
  EXPECT_TRUE(editor->is_open());
  EXPECT_EQ(window(), 0u);
  ASSERT_TRUE(instance->open_editor());  // shows it again without a second create
  EXPECT_EQ(probe.gui_create, 1);
  EXPECT_EQ(probe.gui_show, 2);

  gui->request_hide(host());
  pump_until([] { return true; });
  EXPECT_EQ(probe.gui_hide, 1);
  EXPECT_FALSE(editor->is_open());
  gui->request_show(host());
  pump_until([] { return true; });
  EXPECT_EQ(probe.gui_show, 3);
  EXPECT_TRUE(editor->is_open());
  gui->request_resize(host(), 800, 500);  // a floating editor sizes itself
  pump_until([] { return true; });
  EXPECT_EQ(probe.gui_set_size, 0);

  gui->closed(host(), true);
  pump_until([] { return true; });
  EXPECT_EQ(probe.gui_destroy, 1);
  EXPECT_FALSE(editor->is_open());
}

TEST_F(ClapEditor, RefusesWhatItCannotHost) {
  probe.gui_floating = false;
  probe.gui_embedded = false;
  EXPECT_EQ(editor->open(), std::unexpected(std::string("this plugin offers only an embedded editor, which Tessaphon "
                                                        "hosts on Windows and X11 (Linux, BSDs) only")));
  probe.gui_floating = true;
  probe.gui_show_ok = false;
  EXPECT_EQ(editor->open(), std::unexpected(std::string("the plugin could not show its editor")));
  EXPECT_EQ(probe.gui_destroy, 1);
  probe.gui_create_ok = false;
  EXPECT_EQ(editor->open(), std::unexpected(std::string("the plugin could not create its editor")));
  std::expected<void, std::string> elsewhere;
  std::thread([&] { elsewhere = editor->open(); }).join();
  EXPECT_EQ(elsewhere, std::unexpected(std::string("plugin editors must be opened on the main thread")));

  // A table without create is refused before the plug-in is asked anything.
  ClapMainThreadShared partial;
  partial.host = std::make_shared<ClapHostShared>();
  partial.plugin = instance->handle().plugin;
  abi::PluginGui table{};
  table.is_api_supported = shared().gui->is_api_supported;
  partial.gui = &table;
  const int asked = probe.gui_is_api_supported;
  EXPECT_EQ(open_clap_editor(partial, "x"), std::unexpected(std::string("incomplete clap.gui extension")));
  EXPECT_EQ(probe.gui_is_api_supported, asked);
  partial.gui = nullptr;
  EXPECT_EQ(open_clap_editor(partial, "x"), std::unexpected(std::string("this plugin has no editor")));
}

TEST_F(ClapEditor, AnEmbeddedEditorLivesInAFixedSizeHostWindow) {
  if (!needs_display()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  probe.gui_width = 20000;
  ASSERT_TRUE(editor->open()) << editor->open().error();
  const std::uint32_t id = window();
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(probe.gui_created_floating);
  EXPECT_EQ(probe.gui_parent, id);
  EXPECT_TRUE(editor->is_open());
  WindowObserver x;
  EXPECT_EQ(x.size(id), (std::pair{16384, 200}));
  EXPECT_EQ(x.text_property(id, XCB_ATOM_WM_NAME), "Test Gain");
  EXPECT_EQ(x.text_property(id, x.atom("_NET_WM_NAME")), "Test Gain");
  EXPECT_EQ(x.text_property(id, XCB_ATOM_WM_CLASS), std::string("tessaphon\0Tessaphon\0", 20));

  gui->request_resize(host(), 0, 500);
  pump_until([] { return true; });
  EXPECT_EQ(probe.gui_set_size, 0);
  gui->request_resize(host(), 800, 500);
  pump_until([] { return true; });
  EXPECT_EQ(probe.gui_set_size, 1);
  EXPECT_EQ(probe.gui_set_width, 800u);
  EXPECT_EQ(probe.gui_set_height, 500u);
  EXPECT_TRUE(pump_until([&] { return x.size(id) == std::pair{800, 500}; }));

  editor->close();
  EXPECT_EQ(probe.gui_destroy, 1);
  EXPECT_FALSE(editor->is_open());
  EXPECT_TRUE(pump_until([&] { return !x.exists(id); }));
}

TEST_F(ClapEditor, TheWindowManagersCloseEndsTheEditorAtTheNextPump) {
  if (!needs_display()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  probe.gui_size_ok = false;
  ASSERT_TRUE(editor->open());
  const std::uint32_t id = window();
  WindowObserver x;
  EXPECT_EQ(x.size(id), (std::pair{640, 480}));
  x.close(id);
  EXPECT_TRUE(pump_until([&] { return probe.gui_destroy == 1; }));
  EXPECT_FALSE(editor->is_open());
  EXPECT_EQ(window(), 0u);
  EXPECT_TRUE(pump_until([&] { return !x.exists(id); }));
  ASSERT_TRUE(editor->open());  // a fresh editor in a fresh window
  EXPECT_EQ(probe.gui_create, 2);
  gui->closed(host(), false);
  EXPECT_TRUE(pump_until([&] { return probe.gui_destroy == 2; }));
}

TEST_F(ClapEditor, TeardownTakesTheEditorDownOnlyOnTheMainThread) {
  if (!needs_display()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  ASSERT_TRUE(editor->open());
  const std::uint32_t id = window();
  instance.reset();
  EXPECT_EQ(probe.gui_destroy, 1);
  EXPECT_FALSE(editor->is_open());
  EXPECT_EQ(editor->open(), std::unexpected(std::string("this plugin has no editor")));
  WindowObserver x;
  EXPECT_TRUE(pump_until([&] { return !x.exists(id); }));

  auto* capture = log::capture_logger();
  capture->clear();
  probe = {};
  auto other = make("gain");
  ASSERT_TRUE(other);
  auto handle = other->editor_handle();
  ASSERT_TRUE(handle->open());
  const std::uint32_t left = other->handle().main_thread->window->id;
  std::thread([&] { other.reset(); }).join();
  EXPECT_EQ(probe.gui_destroy, 0);
  EXPECT_EQ(probe.destroy, 1);
  EXPECT_TRUE(x.exists(left));
  bool warned = false;
  for (const auto& r : capture->records()) {
    warned |= r == log::CapturedRecord{log::Level::Warn, "tessaphon_clap_host::ffi::gui",
                                       "clap: editor still open while its plugin is destroyed off the main thread"};
  }
  EXPECT_TRUE(warned);
  clap_editor_display().destroy_window({left, true});
}

}  // namespace
}  // namespace tessaphon::clap_host
