#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/gui/run.hpp"
#include "tessaphon/gui/testing/x11_probe.hpp"

namespace {

using namespace tessaphon::gui;
using tessaphon::gui::testing::X11Probe;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

std::string unique_title(const std::string& what) {
  return what + " — gui test " + std::to_string(getpid());
}

struct Trace {
  int creator_calls = 0;
  std::vector<std::string> calls;
  std::atomic<bool> stalled{false};
};

// Closes the window from another thread when a test waits for input that never comes, so a
// broken event path fails the test instead of hanging it.
class Watchdog {
 public:
  Watchdog(Context& ctx, std::atomic<bool>& fired)
      : thread_([this, &ctx, &fired] {
          std::unique_lock lock(mutex_);
          if (!cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
            fired = true;
            ctx.send_viewport_cmd(viewport_command::Close{});
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class ScriptApp : public App {
 public:
  ScriptApp(Context& ctx, Trace& trace) : trace_(trace), watchdog_(ctx, trace.stalled) {}
  ~ScriptApp() override { trace_.calls.push_back("destroyed"); }

  std::function<void(Context&, RawInput&)> on_raw_input;
  std::function<void(Context&)> on_logic;
  Rgba clear{0.08f, 0.08f, 0.08f, 1.0f};

  void raw_input_hook(Context& ctx, RawInput& input) override {
    trace_.calls.push_back("raw " + std::to_string(ctx.frame_nr()));
    if (on_raw_input) on_raw_input(ctx, input);
  }
  void logic(Context& ctx) override {
    trace_.calls.push_back("logic " + std::to_string(ctx.frame_nr()));
    if (on_logic) on_logic(ctx);
  }
  void ui(Context& ctx) override { trace_.calls.push_back("ui " + std::to_string(ctx.frame_nr())); }
  void save() override { trace_.calls.push_back("save"); }
  void on_exit() override { trace_.calls.push_back("exit"); }
  Rgba clear_color() const override { return clear; }

 private:
  Trace& trace_;
  Watchdog watchdog_;
};

AppCreator script(Trace& trace, std::function<void(ScriptApp&, Context&)> setup) {
  return [&trace, setup = std::move(setup)](
             CreationContext& creation) -> std::expected<std::unique_ptr<App>, std::string> {
    ++trace.creator_calls;
    auto app = std::make_unique<ScriptApp>(creation.ctx, trace);
    setup(*app, creation.ctx);
    return std::unique_ptr<App>(std::move(app));
  };
}

RgbaImage fixture_image(const char* name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/" + name, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  return decode_png_rgba(bytes).value();
}

bool has_event(const std::vector<Event>& events, const Event& wanted) {
  return std::find(events.begin(), events.end(), wanted) != events.end();
}

// The A key as xdotool types it on the US layout of the X server.
KeyEvent key_a(bool pressed) {
  KeyEvent e;
  e.key = Key::A;
  e.pressed = pressed;
  e.physical_key = Key::A;
  return e;
}

class RunNative : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (xvfb-run)";
    ASSERT_TRUE(probe.connected());
  }
  X11Probe probe;
  Trace trace;
};

TEST_F(RunNative, OpensTheWindowAsOptionedAndRunsTheHooksUntilTheAppCloses) {
  const std::string title = unique_title("Untitled");
  NativeOptions options;
  options.title = title;
  options.app_id = "org.tessaphon.GuiTest";
  options.inner_size = Vec2{640, 400};
  options.min_inner_size = Vec2{320, 200};
  options.maximized = true;
  options.icon = fixture_image("rgba_3x2.png");

  struct Seen {
    std::vector<unsigned long> windows;
    std::string wm_class;
    std::optional<std::array<int, 2>> min_size;
    std::vector<std::uint32_t> icon_head;
    std::vector<std::string> state;
    std::array<int, 3> pixel{};
    ViewportInfo viewport;
    std::vector<Event> frame_1_events;
    Context* creation_ctx = nullptr;
    Context* frame_ctx = nullptr;
  } seen;

  const auto look = [&](Context& ctx) {
    seen.frame_ctx = &ctx;
    ctx.request_repaint();
    if (ctx.frame_nr() == 0) {
      // Into the screen's corner, clear of the centred windows of tests running alongside.
      const auto windows = probe.windows_titled(title);
      const auto [w, h] = probe.screen_size();
      if (windows.size() == 1) probe.move(windows[0], w - 640, h - 400);
    }
    if (ctx.frame_nr() == 1) seen.frame_1_events = ctx.input().events;
    if (ctx.frame_nr() != 2) return;
    seen.windows = probe.windows_titled(title);
    if (seen.windows.size() == 1) {
      const unsigned long w = seen.windows[0];
      seen.wm_class = probe.wm_class(w);
      seen.min_size = probe.min_size(w);
      const auto icon = probe.icon(w);
      seen.icon_head.assign(icon.begin(), icon.begin() + std::min<std::size_t>(icon.size(), 5));
      seen.state = probe.net_wm_state(w);
      seen.pixel = probe.pixel(w, 630, 390);  // two frames have been shown by now
    }
    seen.viewport = ctx.viewport();
    ctx.send_viewport_cmd(viewport_command::Close{});
  };
  const auto setup = [&](ScriptApp& app, Context& ctx) {
    seen.creation_ctx = &ctx;
    app.clear = Rgba{1.0f, 0.0f, 0.0f, 1.0f};
    app.on_raw_input = [](Context& ctx, RawInput& input) {
      if (ctx.frame_nr() == 1) input.events.push_back(TextEvent{"injected"});
    };
    app.on_logic = look;
  };
  auto result = run_native("GuiTest", options, script(trace, setup));

  ASSERT_TRUE(result.has_value()) << result.error().debug_description();
  EXPECT_FALSE(trace.stalled);
  EXPECT_EQ(trace.creator_calls, 1);
  EXPECT_EQ(seen.creation_ctx, seen.frame_ctx);
  EXPECT_THAT(trace.calls, ElementsAre("raw 0", "logic 0", "ui 0", "raw 1", "logic 1", "ui 1",
                                       "raw 2", "logic 2", "ui 2", "save", "exit", "destroyed"));
  // What the raw-input hook adds is the frame's input.
  EXPECT_TRUE(has_event(seen.frame_1_events, TextEvent{"injected"}));

  ASSERT_EQ(seen.windows.size(), 1u);
  EXPECT_EQ(seen.wm_class, "org.tessaphon.GuiTest/org.tessaphon.GuiTest");
  EXPECT_EQ(seen.min_size, (std::array<int, 2>{320, 200}));
  // Width and height, then ARGB pixels: opaque red, green at half alpha, transparent blue.
  EXPECT_THAT(seen.icon_head, ElementsAre(3u, 2u, 0xffff0000u, 0x8000ff00u, 0x000000ffu));
  EXPECT_THAT(seen.state,
              IsSupersetOf({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}));
  EXPECT_EQ(seen.pixel, (std::array<int, 3>{255, 0, 0}));  // the app's clear colour
  ASSERT_TRUE(seen.viewport.inner_rect.has_value());
  EXPECT_EQ(seen.viewport.inner_rect->size(), (Vec2{640, 400}));
  EXPECT_EQ(seen.viewport.native_pixels_per_point, 1.0f);
  EXPECT_FALSE(seen.viewport.close_requested);

  EXPECT_TRUE(probe.windows_titled(title).empty()) << "the window outlived the loop";
}

TEST_F(RunNative, CloseButtonEndsTheLoopUnlessTheAppCancelsIt) {
  for (const bool cancel_first : {false, true}) {
    SCOPED_TRACE(cancel_first ? "cancelled once" : "not cancelled");
    Trace trace;
    const std::string title = unique_title(cancel_first ? "Cancel" : "Close");
    std::vector<bool> close_requested;  // per frame
    const auto click_close = [&] {
      const auto windows = probe.windows_titled(title);
      ASSERT_EQ(windows.size(), 1u);
      probe.send_delete_window(windows[0]);
    };
    const auto setup = [&](ScriptApp& app, Context&) {
      app.on_logic = [&](Context& ctx) {
        const bool asked = ctx.viewport().close_requested;
        close_requested.push_back(asked);
        const auto asked_so_far = std::count(close_requested.begin(), close_requested.end(), true);
        if (ctx.frame_nr() == 0) {
          click_close();  // no repaint asked: the loop sleeps until the request arrives
        } else if (asked && cancel_first && asked_so_far == 1) {
          ctx.send_viewport_cmd(viewport_command::CancelClose{});
          ctx.request_repaint();
        } else if (!asked) {
          click_close();  // the frame after a cancelled close: the user clicks again
        }
      };
    };
    NativeOptions options;
    options.title = title;
    auto result = run_native("GuiTest", options, script(trace, setup));

    ASSERT_TRUE(result.has_value()) << result.error().debug_description();
    EXPECT_FALSE(trace.stalled);
    if (cancel_first) {
      EXPECT_THAT(close_requested, ElementsAre(false, true, false, true));
    } else {
      EXPECT_THAT(close_requested, ElementsAre(false, true));
    }
    EXPECT_EQ(std::count(trace.calls.begin(), trace.calls.end(), "exit"), 1);
    EXPECT_EQ(trace.calls.back(), "destroyed");
    EXPECT_TRUE(probe.windows_titled(title).empty());
  }
}

TEST_F(RunNative, ViewportCommandsRetitleAndResizeTheWindowInPoints) {
  const std::string title = unique_title("Before");
  const std::string renamed = unique_title("Renamed");
  std::array<int, 2> native_size{};
  std::optional<Rect> inner_rect;
  const auto setup = [&](ScriptApp& app, Context& ctx) {
    ctx.set_zoom_factor(1.25f);
    app.on_logic = [&](Context& ctx) {
      if (ctx.frame_nr() == 0) {
        ctx.send_viewport_cmd(viewport_command::Title{renamed});
        ctx.send_viewport_cmd(viewport_command::InnerSize{Vec2{400, 240}});
        return;
      }
      // Later frames come from the window's own resize events.
      const auto rect = ctx.viewport().inner_rect;
      if (rect && rect->size() == Vec2{400, 240}) {
        inner_rect = rect;
        const auto windows = probe.windows_titled(renamed);
        if (windows.size() == 1) native_size = probe.size(windows[0]);
        ctx.send_viewport_cmd(viewport_command::Close{});
      }
    };
  };
  NativeOptions options;
  options.title = title;
  options.inner_size = Vec2{300, 200};
  auto result = run_native("GuiTest", options, script(trace, setup));

  ASSERT_TRUE(result.has_value()) << result.error().debug_description();
  EXPECT_FALSE(trace.stalled);
  ASSERT_TRUE(inner_rect.has_value());
  EXPECT_EQ(native_size, (std::array<int, 2>{500, 300}));  // 400 x 240 points at zoom 1.25
}

TEST_F(RunNative, KeyboardAndPointerInputArriveAsEventsInPoints) {
  const std::string title = unique_title("Input");
  std::vector<Event> events;
  bool commands_ok = true;
  const auto drive = [&](Context& ctx) {
    const auto windows = probe.windows_titled(title);
    ASSERT_EQ(windows.size(), 1u);
    // The top-left corner of the screen is this test's alone; the pointer goes there. Keys go
    // straight to the window: without a window manager every window that opens in a test
    // running alongside takes the keyboard focus.
    probe.move(windows[0], 0, 0);
    const std::string command = "xdotool mousemove --sync 40 60 click 1 && xdotool key --window " +
                                std::to_string(windows[0]) + " a";
    commands_ok = std::system(command.c_str()) == 0;
    if (!commands_ok) ctx.send_viewport_cmd(viewport_command::Close{});
  };
  const auto setup = [&](ScriptApp& app, Context& ctx) {
    ctx.set_zoom_factor(2.0f);
    app.on_logic = [&](Context& ctx) {
      const auto& in = ctx.input().events;
      events.insert(events.end(), in.begin(), in.end());
      if (ctx.frame_nr() == 0) {
        drive(ctx);
      } else if (has_event(events, key_a(false))) {
        ctx.send_viewport_cmd(viewport_command::Close{});
      }
    };
  };
  NativeOptions options;
  options.title = title;
  options.inner_size = Vec2{300, 200};
  auto result = run_native("GuiTest", options, script(trace, setup));

  ASSERT_TRUE(result.has_value()) << result.error().debug_description();
  ASSERT_TRUE(commands_ok) << "xdotool failed";
  EXPECT_FALSE(trace.stalled);
  const Vec2 at{20, 30};  // 40 x 60 pixels at zoom 2
  EXPECT_TRUE(has_event(events, PointerMovedEvent{at}));
  EXPECT_TRUE(has_event(events, PointerButtonEvent{at, PointerButton::Primary, true, {}}));
  EXPECT_TRUE(has_event(events, PointerButtonEvent{at, PointerButton::Primary, false, {}}));
  EXPECT_TRUE(has_event(events, key_a(true)));
  EXPECT_TRUE(has_event(events, TextEvent{"a"}));
}

// Passes of an idle window come only from what the test asks for. A thread wakes the loop once
// the window has settled; that pass asks for another half a second later; two more wake-ups
// follow; then the thread closes the window.
TEST_F(RunNative, WakesFromAnotherThreadAndADelayedRepaintEachRunOnePass) {
  using Clock = std::chrono::steady_clock;
  const std::string title = unique_title("Quiet");
  std::vector<Clock::time_point> wakes;
  std::vector<Clock::time_point> passes;  // from the first wake-up on
  std::mutex mutex;
  std::thread waker_thread;
  const auto setup = [&](ScriptApp& app, Context& ctx) {
    waker_thread = std::thread([&mutex, &wakes, waker = ctx.waker(), &ctx] {
      using std::chrono::milliseconds;
      for (const auto pause : {milliseconds(1500), milliseconds(1000), milliseconds(400)}) {
        std::this_thread::sleep_for(pause);
        {
          std::lock_guard lock(mutex);
          wakes.push_back(Clock::now());
        }
        waker.wake();
      }
      std::this_thread::sleep_for(milliseconds(600));
      ctx.send_viewport_cmd(viewport_command::Close{});
    });
    app.on_logic = [&](Context& ctx) {
      std::lock_guard lock(mutex);
      if (wakes.empty()) return;
      passes.push_back(Clock::now());
      if (passes.size() == 1) ctx.request_repaint_after(std::chrono::milliseconds(500));
    };
  };
  NativeOptions options;
  options.title = title;
  options.inner_size = Vec2{200, 120};
  auto result = run_native("GuiTest", options, script(trace, setup));
  waker_thread.join();

  ASSERT_TRUE(result.has_value()) << result.error().debug_description();
  EXPECT_FALSE(trace.stalled);
  ASSERT_EQ(wakes.size(), 3u);
  ASSERT_FALSE(passes.empty());
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  // Windows of tests running alongside may uncover or unfocus this one, which runs a pass, so
  // the checks look for the asked-for passes rather than count every pass.
  const auto passes_between = [&](Clock::time_point from, double after, double before) {
    return std::count_if(passes.begin(), passes.end(), [&](Clock::time_point p) {
      return seconds(p - from) >= after && seconds(p - from) < before;
    });
  };
  // A loaded machine delays each a little; a lost wake-up is seen in the queue's own test.
  for (const auto& wake : wakes) EXPECT_GE(passes_between(wake, 0.0, 0.5), 1);
  EXPECT_GE(passes_between(passes[0], 0.5, 0.9), 1) << "the delayed repaint";
  // Nothing else asks for a pass: the loop is quiet until the next wake-up.
  EXPECT_LE(passes_between(passes[0], 0.9, seconds(wakes[1] - passes[0])), 3);
}

// An application that asks for a pass in every pass gets them at the display's pace, not as fast
// as the processor draws (swapping buffers does not wait for a virtual display).
TEST_F(RunNative, PassesAskedForInEveryPassRunAtTheDisplaysRate) {
  using Clock = std::chrono::steady_clock;
  const std::string title = unique_title("Paced");
  std::optional<Clock::time_point> first;
  int passes = 0;
  const auto setup = [&](ScriptApp& app, Context&) {
    app.on_logic = [&](Context& ctx) {
      const auto now = Clock::now();
      if (!first) first = now;
      ++passes;
      if (now - *first >= std::chrono::seconds(1)) {
        ctx.send_viewport_cmd(viewport_command::Close{});
      } else {
        ctx.request_repaint();
      }
    };
  };
  NativeOptions options;
  options.title = title;
  options.inner_size = Vec2{200, 120};
  auto result = run_native("GuiTest", options, script(trace, setup));

  ASSERT_TRUE(result.has_value()) << result.error().debug_description();
  EXPECT_FALSE(trace.stalled);
  // About 60 a second on this display (window events add a few); unpaced it would be hundreds.
  EXPECT_GE(passes, 10);
  EXPECT_LE(passes, 120);
}

TEST_F(RunNative, CreatorErrorsEndTheLoopBeforeAnyFrame) {
  struct Case {
    const char* what;
    std::expected<std::unique_ptr<App>, std::string> answer;
    const char* description;
  };
  Case cases[] = {
      {"error text", std::unexpected(std::string("the \"settings\" folder is unusable")),
       R"(AppCreation("the \"settings\" folder is unusable"))"},
      {"no application", std::unique_ptr<App>(),
       R"(AppCreation("the application creator gave no application"))"},
  };
  for (auto& c : cases) {
    const std::string title = unique_title(c.what);
    NativeOptions options;
    options.title = title;
    int calls = 0;
    bool window_existed = false;
    auto result = run_native("GuiTest", options, [&](CreationContext&) {
      ++calls;
      window_existed = probe.windows_titled(title).size() == 1;
      return std::move(c.answer);
    });
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error().kind, RunErrorKind::AppCreation) << c.what;
    EXPECT_EQ(result.error().debug_description(), c.description) << c.what;
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_TRUE(window_existed) << c.what;
    EXPECT_TRUE(probe.windows_titled(title).empty()) << c.what;
  }
}

// Runs the loop in a child process with a changed environment, so the test's own display and
// SDL's hints stay untouched. The exit status tells what happened.
enum Outcome {
  Ran = 0,
  WindowError = 1,
  RendererError = 2,
  CreationError = 3,
  EmptyMessage = 4,
  CreatorCalledOnError = 5,
  Crashed = 6
};

Outcome run_in_child(const std::vector<std::pair<const char*, const char*>>& env, bool force_x11) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    }
    NativeOptions options;
    options.title = unique_title("Child");
    options.force_x11 = force_x11;
    bool created = false;
    auto result = run_native(
        "GuiTest", options,
        [&](CreationContext& creation) -> std::expected<std::unique_ptr<App>, std::string> {
          created = true;
          struct Closer : App {
            void ui(Context& ctx) override { ctx.send_viewport_cmd(viewport_command::Close{}); }
          };
          (void)creation;
          return std::make_unique<Closer>();
        });
    if (result) _exit(Ran);
    if (result.error().message.empty()) _exit(EmptyMessage);
    if (created) _exit(CreatorCalledOnError);
    switch (result.error().kind) {
      case RunErrorKind::Window:
        _exit(WindowError);
      case RunErrorKind::Renderer:
        _exit(RendererError);
      case RunErrorKind::AppCreation:
        _exit(CreationError);
    }
    _exit(Crashed);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : Crashed;
}

TEST_F(RunNative, WindowingBackendFailuresAreErrorsAndX11CanBeForced) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> env;
    bool force_x11;
    Outcome expected;
  };
  const Case cases[] = {
      {"no display at all",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
       false,
       WindowError},
      {"X11 forced without a display",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
       true,
       WindowError},
      // A backend without OpenGL cannot give the renderer a context.
      {"a backend without GL", {{"SDL_VIDEODRIVER", "dummy"}}, false, WindowError},
      {"X11 forced over the environment's choice", {{"SDL_VIDEODRIVER", "dummy"}}, true, Ran},
      {"headless on request",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "offscreen"}},
       false,
       Ran},
  };
  for (const auto& c : cases) EXPECT_EQ(run_in_child(c.env, c.force_x11), c.expected) << c.what;
}

TEST(RunErrorText, DescribesTheKindAndQuotesTheMessage) {
  struct Case {
    RunError error;
    const char* text;
  };
  const Case cases[] = {
      {{RunErrorKind::Window, "No available video device"},
       R"(Window("No available video device"))"},
      {{RunErrorKind::Renderer, "line\nbreak \\ here"}, R"(Renderer("line\nbreak \\ here"))"},
      {{RunErrorKind::AppCreation, ""}, R"(AppCreation(""))"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.debug_description(), c.text);
}

}  // namespace
