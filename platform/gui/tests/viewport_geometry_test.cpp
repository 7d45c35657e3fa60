// A window's size, scale, texture limit and focus as one record, and rectangles kept on the
// window's monitor.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/placement_fit.hpp"
#include "tessaphon/gui/viewport_geometry.hpp"

namespace {

using namespace tessaphon::gui;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Rect rect(float x, float y, float w, float h) { return Rect{{x, y}, {x + w, y + h}}; }

// A context whose zoom factor the next pass uses.
void set_zoom(Context& ctx, float zoom) {
  ctx.set_zoom_factor(zoom);
  RawInput warm;
  warm.viewport();
  ctx.run(warm, [](Context&) {});
}

TEST(ViewportGeometry, OfTheInputAboutToBeDelivered) {
  struct Case {
    std::string name;
    std::optional<Rect> inner;
    std::optional<Rect> screen;
    std::optional<float> native;
    float zoom;
    std::optional<std::uint32_t> texture_side;
    std::optional<bool> focused;
    std::optional<ViewportGeometry> expected;
  };
  const std::vector<Case> cases = {
      {"inner rectangle, scale 2, zoom 1.5", rect(10, 20, 800, 600), rect(0, 0, 1920, 1080), 2.0f,
       1.5f, 4096, true, ViewportGeometry{800, 600, 4096, 3.0f, true}},
      {"no inner rectangle: the screen's", std::nullopt, rect(0, 0, 1920, 1080), std::nullopt,
       1.0f, 8192, false, ViewportGeometry{1920, 1080, 8192, 1.0f, false}},
      {"neither rectangle", std::nullopt, std::nullopt, 1.0f, 1.0f, 4096, true, std::nullopt},
      {"zero width", rect(5, 5, 0, 300), rect(0, 0, 1920, 1080), 1.0f, 1.0f, 4096, true,
       std::nullopt},
      {"negative height", Rect{{0, 100}, {50, 40}}, std::nullopt, 1.0f, 1.0f, 4096, true,
       std::nullopt},
      {"infinite width", Rect{{0, 0}, {kInf, 40}}, std::nullopt, 1.0f, 1.0f, 4096, true,
       std::nullopt},
      {"NaN height", Rect{{0, 0}, {40, kNaN}}, std::nullopt, 1.0f, 1.0f, 4096, true, std::nullopt},
      {"a tiny zoom floors the scale", rect(0, 0, 100, 100), std::nullopt, 1.0f, 0.001f, 4096,
       std::nullopt, ViewportGeometry{100, 100, 4096, 0.01f, false}},
      {"a zero native scale floors it too", rect(0, 0, 100, 100), std::nullopt, 0.0f, 1.0f, 4096,
       true, ViewportGeometry{100, 100, 4096, 0.01f, true}},
      {"no texture side: the context's", rect(0, 0, 100, 100), std::nullopt, std::nullopt, 1.0f,
       std::nullopt, false, ViewportGeometry{100, 100, 2048, 1.0f, false}},
  };
  for (const Case& c : cases) {
    Context ctx;
    set_zoom(ctx, c.zoom);
    RawInput input;
    input.screen_rect = c.screen;
    input.max_texture_side = c.texture_side;
    ViewportInfo& info = input.viewport();
    info.inner_rect = c.inner;
    info.native_pixels_per_point = c.native;
    info.focused = c.focused;
    EXPECT_EQ(viewport_geometry_of(ctx, input), c.expected) << c.name;
  }
}

TEST(ViewportGeometry, OfAnotherWindowReadsThatWindowsEntry) {
  Context ctx;
  RawInput input;
  input.viewport_id = ViewportId{7};
  input.viewports[kRootViewport].inner_rect = rect(0, 0, 1000, 1000);
  ViewportInfo& other = input.viewports[ViewportId{7}];
  other.inner_rect = rect(0, 0, 300, 200);
  other.native_pixels_per_point = 1.25f;
  other.focused = true;
  EXPECT_EQ(viewport_geometry_of(ctx, input), (ViewportGeometry{300, 200, 2048, 1.25f, true}));
}

TEST(ViewportGeometry, OfTheCurrentPass) {
  Context ctx;
  set_zoom(ctx, 1.5f);
  RawInput input;
  input.max_texture_side = 4096;
  input.viewport().inner_rect = rect(40, 30, 640, 480);
  input.viewport().native_pixels_per_point = 2.0f;
  input.viewport().focused = true;
  ViewportGeometry seen;
  ctx.run(input, [&](Context& c) { seen = current_viewport_geometry(c); });
  EXPECT_EQ(seen, (ViewportGeometry{640, 480, 4096, 3.0f, true}));

  // Without an inner rectangle the screen's size stands in.
  RawInput bare;
  bare.screen_rect = rect(0, 0, 1280, 720);
  bare.viewport();
  ctx.run(bare, [&](Context& c) { seen = current_viewport_geometry(c); });
  EXPECT_EQ(seen.width, 1280.0f);
  EXPECT_EQ(seen.height, 720.0f);
  EXPECT_EQ(seen.pixels_per_point, 1.5f);
  EXPECT_FALSE(seen.focused);
}

TEST(PlacementFit, KeepsTheRectangleOnItsMonitor) {
  struct Case {
    std::string name;
    Rect rect;
    std::optional<Vec2> monitor;
    std::optional<Rect> outer;
    WindowState state;
    Rect expected;
  };
  const Vec2 hd{1920, 1080};
  const std::vector<Case> cases = {
      {"inside stays", rect(100, 100, 400, 300), hd, std::nullopt, WindowState::Normal,
       rect(100, 100, 400, 300)},
      {"off the right keeps 160 points", rect(5000, 100, 400, 300), hd, std::nullopt,
       WindowState::Normal, rect(1760, 100, 400, 300)},
      {"off the left keeps 160 points", rect(-900, 100, 400, 300), hd, std::nullopt,
       WindowState::Normal, rect(-240, 100, 400, 300)},
      {"the bottom 48 points stay free", rect(100, 2000, 400, 300), hd, std::nullopt,
       WindowState::Normal, rect(100, 872, 400, 300)},
      {"a small rectangle shows whole", rect(3000, -500, 100, 50), hd, std::nullopt,
       WindowState::Normal, rect(1820, 0, 100, 50)},
      {"the second monitor's cell", rect(100, 100, 400, 300), hd, rect(1920, 0, 1920, 1080),
       WindowState::Normal, rect(1680, 100, 400, 300)},
      {"maximized with its frame known", rect(5000, 100, 400, 300), hd, rect(0, 0, 1920, 1080),
       WindowState::Maximized, rect(1760, 100, 400, 300)},
      {"maximized, frame unknown", rect(5000, 100, 400, 300), hd, std::nullopt,
       WindowState::Maximized, rect(5000, 100, 400, 300)},
      {"fullscreen", rect(5000, 100, 400, 300), hd, rect(0, 0, 1920, 1080),
       WindowState::Fullscreen, rect(5000, 100, 400, 300)},
      {"monitor unknown", rect(5000, 100, 400, 300), std::nullopt, std::nullopt,
       WindowState::Normal, rect(5000, 100, 400, 300)},
      {"monitor below a point", rect(5000, 100, 400, 300), Vec2{0.5f, 1080}, std::nullopt,
       WindowState::Normal, rect(5000, 100, 400, 300)},
      {"monitor not finite", rect(5000, 100, 400, 300), Vec2{kInf, 1080}, std::nullopt,
       WindowState::Normal, rect(5000, 100, 400, 300)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placement_fit_rect(c.rect, c.monitor, c.outer, c.state), c.expected) << c.name;
  }
}

TEST(ViewportInputInfo, FitsToTheCurrentWindowsMonitorAndState) {
  struct Case {
    std::string name;
    std::optional<Rect> outer;
    std::optional<Vec2> monitor;
    std::optional<bool> maximized;
    std::optional<bool> fullscreen;
    Rect expected;
  };
  const Rect asked = rect(5000, 100, 400, 300);
  const Vec2 hd{1920, 1080};
  const std::vector<Case> cases = {
      {"normal window", std::nullopt, hd, false, false, rect(1760, 100, 400, 300)},
      {"fullscreen wins over maximized", rect(0, 0, 1920, 1080), hd, true, true, asked},
      {"maximized without a frame", std::nullopt, hd, true, std::nullopt, asked},
      {"no monitor", std::nullopt, std::nullopt, std::nullopt, std::nullopt, asked},
  };
  for (const Case& c : cases) {
    Context ctx;
    RawInput input;
    ViewportInfo& info = input.viewport();
    info.outer_rect = c.outer;
    info.monitor_size = c.monitor;
    info.maximized = c.maximized;
    info.fullscreen = c.fullscreen;
    Rect seen{};
    ctx.run(input, [&](Context& x) { seen = viewport_input_info(x, asked); });
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

// A pass always carries its window's entry, so only input that never went through a pass lacks it.
TEST(ViewportInputInfoDeathTest, AWindowTheBackendDidNotDescribeStops) {
  EXPECT_DEATH(
      {
        const Context ctx;
        (void)viewport_input_info(ctx, rect(0, 0, 1, 1));
      },
      "the windowing backend failed to describe the current viewport");
}

}  // namespace
