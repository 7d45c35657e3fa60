// The desktop application's per-pass steps as the event loop runs them in a real window: what
// they ask of the loop while the transport runs, when it stops, and when the window is too large.
#include "tessaphon/desktop_ui/app_state.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/run.hpp"
#include "tessaphon/tssn/session.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tessaphon;
using Clock = std::chrono::steady_clock;

// Runs the loop for `length` with `step` as every pass's logic, closing the window from another
// thread at the end, and gives the times of the passes since the start.
std::vector<double> passes_of(const std::function<void(desktop_ui::AppState&, gui::Context&,
                                                       double)>& step,
                              gui::Vec2 size, std::chrono::milliseconds length) {
  struct Stepper : gui::App {
    desktop_ui::AppState state =
        desktop_ui::new_app_state(engine::engine_new(tssn::new_session()), std::nullopt, {});
    std::function<void(desktop_ui::AppState&, gui::Context&, double)> step;
    Clock::time_point start = Clock::now();
    std::vector<double>* passes = nullptr;
    std::jthread closer;
    void logic(gui::Context& ctx) override {
      const double at = std::chrono::duration<double>(Clock::now() - start).count();
      passes->push_back(at);
      step(state, ctx, at);
    }
    void ui(gui::Context&) override {}
  };
  std::vector<double> passes;
  gui::NativeOptions options;
  options.title = "desktop ui test " + std::to_string(getpid());
  options.inner_size = size;
  auto result = gui::run_native(
      "DesktopUiTest", options,
      [&](gui::CreationContext& creation)
          -> std::expected<std::unique_ptr<gui::App>, std::string> {
        auto app = std::make_unique<Stepper>();
        app->step = step;
        app->passes = &passes;
        app->closer = std::jthread([&ctx = creation.ctx, length] {
          std::this_thread::sleep_for(length);
          ctx.send_viewport_cmd(gui::viewport_command::Close{});
        });
        return app;
      });
  EXPECT_TRUE(result.has_value()) << result.error().debug_description();
  return passes;
}

// Passes that the windows of other tests cause while a window is otherwise quiet: uncovering,
// focus. A loop that keeps asking for passes runs some sixty a second instead.
constexpr long kStrayPasses = 15;

long count_between(const std::vector<double>& passes, double from, double to) {
  return std::count_if(passes.begin(), passes.end(),
                       [&](double t) { return t >= from && t < to; });
}

class AppStateWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (xvfb-run)";
  }
};

TEST_F(AppStateWindow, PassesFollowTheDisplayWhileTheTransportRunsAndStopWithIt) {
  const auto passes = passes_of(
      [](desktop_ui::AppState& state, gui::Context& ctx, double at) {
        // The first pass's one-time probe of the desktop's fonts would eat into the window
        // measured here; this test is about the transport.
        state.system_fonts_allowed = false;
        state.engine.transport.playing = at < 1.0;
        desktop_ui::app_frame_logic(state, ctx);
      },
      gui::Vec2{200, 120}, 2500ms);
  // About 60 a second while playing (a loaded machine gives fewer). After the stop only the
  // window's own events run passes: windows of tests running alongside come and go.
  EXPECT_GE(count_between(passes, 0.2, 1.0), 3) << ::testing::PrintToString(passes);
  EXPECT_LE(count_between(passes, 0.2, 1.0), 70);
  EXPECT_LE(count_between(passes, 1.2, 2.4), kStrayPasses) << ::testing::PrintToString(passes);
}

TEST_F(AppStateWindow, AWindowLargerThanItsMonitorAsksToMaximiseOnce) {
  // Without a window manager nothing maximises the window, so it stays too large (on the
  // 1920 x 1200 screen the tests run on).
  int asked = 0;
  const auto passes = passes_of(
      [&asked](desktop_ui::AppState& state, gui::Context& ctx, double) {
        const bool before = state.maximize_asked;
        desktop_ui::fit_window_to_monitor(state, ctx);
        if (state.maximize_asked && !before) ++asked;
      },
      gui::Vec2{2000, 1300}, 2000ms);
  EXPECT_EQ(asked, 1);
  // Asking in every pass would run one at every display refresh.
  EXPECT_LE(count_between(passes, 1.0, 1.9), kStrayPasses) << ::testing::PrintToString(passes);
}

}  // namespace

namespace {

TEST_F(AppStateWindow, TheFirstFrameInstallsFontsOnce) {
  std::vector<desktop_ui::FontsStage> stages;
  std::uint64_t installs = 0;
  passes_of(
      [&](desktop_ui::AppState& state, gui::Context& ctx, double) {
        state.system_fonts_allowed = false;  // no program runs and no file is read
        desktop_ui::app_frame_logic(state, ctx);
        stages.push_back(state.fonts.stage);
        installs = state.fonts.slot->installs;
      },
      gui::Vec2{200, 120}, 1000ms);
  // The first frame's repaint request runs the second pass.
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages[0], desktop_ui::FontsStage::Installed);
  EXPECT_EQ(stages.back(), desktop_ui::FontsStage::Done);
  EXPECT_EQ(installs, 1u);
}

}  // namespace
