#include "tessaphon/behavior/window_placement.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessaphon::behavior;
using tessaphon::window::MonitorKey;
using tessaphon::window::Placement;

Monitor monitor(const char* name, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, float scale = 1) {
  return {{name, {w, h}}, {x, y}, {w, h}, std::nullopt, scale};
}

// A laptop panel at the origin with a taskbar, a 4K monitor at double scale to its right.
std::vector<Monitor> desk() {
  Monitor laptop = monitor("eDP-1", 0, 0, 1920, 1080);
  laptop.work_area = Monitor::Area{{0, 0}, {1920, 1040}};
  return {laptop, monitor("DP-2", 1920, 0, 3840, 2160, 2)};
}

Placement stored(float w, float h, std::optional<std::array<std::int32_t, 2>> pos, const char* on = nullptr) {
  Placement p;
  p.normal.size = {w, h};
  p.position_px = pos;
  if (on != nullptr) p.monitor = MonitorKey{on, {3840, 2160}};
  return p;
}

TEST(WindowPlacement, SanitizeRefusesImpossibleSizesAndRepairsTheRest) {
  EXPECT_FALSE(sanitize_placement(stored(0, 600, {})));
  EXPECT_FALSE(sanitize_placement(stored(200000, 600, {})));
  EXPECT_FALSE(sanitize_placement(stored(NAN, 600, {})));
  Placement p = stored(800, 600, std::array{5, 6});
  p.normal.pos = {INFINITY, 3};
  struct Case {
    float scale, zoom, want_scale, want_zoom;
  };
  for (const Case c : {Case{32, 0, 1, 1}, Case{2, 25, 2, 1}, Case{-1, 0.1F, 1, 0.1F}, Case{NAN, NAN, 1, 1}, Case{1e-40F, 2, 1, 2}}) {
    p.scale = c.scale;
    p.zoom = c.zoom;
    const auto s = sanitize_placement(p);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->scale, c.want_scale);
    EXPECT_EQ(s->zoom, c.want_zoom);
    EXPECT_EQ(s->normal.pos, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(s->position_px, p.position_px);
  }
}

TEST(WindowPlacement, BestMonitorByOverlapThenGapThenLater) {
  const auto m = desk();
  EXPECT_EQ(best_monitor_for_rect(m, {100, 100, 500, 500}), 0u);
  EXPECT_EQ(best_monitor_for_rect(m, {1800, 0, 2100, 100}), 1u);  // more of it on the right
  EXPECT_EQ(best_monitor_for_rect(m, {1820, 0, 2020, 100}), 1u);  // equal halves: the later one
  EXPECT_EQ(best_monitor_for_rect(m, {-500, 3000, -400, 3100}), 0u);  // nowhere: the nearest
  std::vector<Monitor> none{monitor("zero", 0, 0, 0, 1080)};
  EXPECT_FALSE(best_monitor_for_rect(none, {0, 0, 10, 10}));
}

TEST(WindowPlacement, FitPositionKeepsTheWindowInsideTheWorkArea) {
  const Monitor laptop = desk()[0];
  EXPECT_EQ(fit_position_on_monitor(laptop, {5000, 100}, {800, 600}), (std::array<std::int32_t, 2>{1120, 100}));
  EXPECT_EQ(fit_position_on_monitor(laptop, {-30, 900}, {800, 600}), (std::array<std::int32_t, 2>{0, 440}));
  EXPECT_EQ(fit_position_on_monitor(laptop, {300, 300}, {3000, 600}), (std::array<std::int32_t, 2>{0, 300}));
  const Monitor hidpi = desk()[1];
  EXPECT_EQ(fit_position_on_monitor(hidpi, {9000, 9000}, {800.25F, 600}), (std::array<std::int32_t, 2>{4159, 960}));
}

TEST(WindowPlacement, RestoresOntoTheMonitorsPresentNow) {
  const auto m = desk();
  const WindowRequest request{{1000, 700}, {400, 300}, {0, 40}, true, false};
  struct Case {
    const char* what;
    std::optional<Placement> stored;
    std::vector<Monitor> monitors;
    WindowRequest request;
    std::optional<std::string> monitor;
    std::array<float, 2> size;
    std::optional<std::array<std::int32_t, 2>> position;
    float scale;
    bool maximized;
  };
  WindowRequest huge = request;
  huge.default_size = {5000, 700};
  WindowRequest ignoring = request;
  ignoring.ignore_position = true;
  WindowRequest given = request;
  const Case cases[] = {
      {"nothing stored: the primary monitor", std::nullopt, m, request, "eDP-1", {1000, 700}, {}, 1, false},
      {"nothing stored, default larger than the screen", std::nullopt, m, huge, "eDP-1", {1920, 700}, {}, 1, true},
      {"nothing stored, no monitors", std::nullopt, {}, huge, std::nullopt, {5000, 700}, {}, 1, false},
      {"visible where it was: kept", stored(800, 600, std::array{2000, 100}, "DP-2"), m, request, "DP-2", {800, 600},
       std::array{2000, 100}, 1, false},
      {"off-screen: refitted onto the nearest", stored(800, 600, std::array{5000, 100}), {m[0]}, request, "eDP-1",
       {800, 600}, std::array{1120, 100}, 1, false},
      {"too large for the monitor: shrunk and refitted", stored(3000, 600, std::array{10, 10}), {m[0]}, request,
       "eDP-1", {1920, 600}, std::array{0, 10}, 1, false},
      {"ignoring the position", stored(800, 600, std::array{2000, 100}, "DP-2"), m, ignoring, "DP-2", {800, 600}, {}, 2,
       false},
      {"a refused placement counts as absent", stored(0, 600, std::array{2000, 100}), m, given, "eDP-1", {1000, 700},
       {}, 1, false},
  };
  for (const Case& c : cases) {
    const Placement p = restore_window_placement(c.stored, c.monitors, false, 0, c.request);
    EXPECT_EQ(p.monitor ? std::optional(p.monitor->name) : std::nullopt, c.monitor) << c.what;
    EXPECT_EQ(p.normal.size, c.size) << c.what;
    EXPECT_EQ(p.position_px, c.position) << c.what;
    EXPECT_EQ(p.scale, c.scale) << c.what;
    EXPECT_EQ(p.maximized, c.maximized) << c.what;
    if (!p.position_px) {
      EXPECT_EQ(p.normal.pos, (std::array<float, 2>{0, 0})) << c.what;
    }
  }
}

TEST(WindowPlacement, VisibilityNeedsSixtyFourUnitsOrTheWholeSmallWindow) {
  const std::vector<Monitor> one{monitor("A", 0, 0, 1000, 1000)};
  const WindowRequest request{{800, 600}, {1, 1}, {0, 0}, true, false};
  // 10 units wide, 2 of them past the right edge: still within the 8 pixels of tolerance.
  Placement small = restore_window_placement(stored(10, 10, std::array{992, 10}), one, false, 0, request);
  EXPECT_EQ(small.position_px, (std::array<std::int32_t, 2>{992, 10}));
  // A large window with only 50 units on the monitor is moved back in.
  Placement large = restore_window_placement(stored(500, 500, std::array{950, 10}), one, false, 0, request);
  EXPECT_EQ(large.position_px, (std::array<std::int32_t, 2>{500, 10}));
}

TEST(WindowPlacement, PreferGivenAndFullscreenPermission) {
  const auto m = desk();
  const WindowRequest request{{1000, 700}, {1, 1}, {0, 0}, false, false};
  Placement p = restore_window_placement(std::nullopt, m, true, 1, request);
  EXPECT_EQ(p.monitor->name, "DP-2");
  EXPECT_EQ(p.scale, 2.0F);
  EXPECT_EQ(restore_window_placement(std::nullopt, m, true, 7, request).monitor->name, "eDP-1");
  Placement full = stored(800, 600, std::array{100, 100});
  full.fullscreen = true;
  full.zoom = 1.5F;
  p = restore_window_placement(full, m, false, 0, request);
  EXPECT_FALSE(p.fullscreen);
  EXPECT_EQ(p.zoom, 1.5F);
  // Without monitors the stored placement stays, its position read back at its own scale.
  full.scale = 2;
  p = restore_window_placement(full, {}, false, 0, request);
  EXPECT_EQ(p.position_px, (std::array<std::int32_t, 2>{100, 100}));
  EXPECT_EQ(p.normal.pos, (std::array<float, 2>{50, 50}));
  EXPECT_EQ(p.scale, 2.0F);
}

TEST(WindowPlacement, TwoMonitorsOverlappedEquallyGoToTheLater) {
  const std::vector<Monitor> pair{monitor("L", 0, 0, 1000, 1000), monitor("R", 1000, 0, 1000, 1000)};
  const WindowRequest request{{800, 600}, {1, 1}, {0, 0}, true, false};
  const Placement p = restore_window_placement(stored(400, 300, std::array{800, 100}), pair, false, 0, request);
  EXPECT_EQ(p.monitor->name, "R");
  EXPECT_EQ(p.position_px, (std::array<std::int32_t, 2>{800, 100}));
}

}  // namespace
