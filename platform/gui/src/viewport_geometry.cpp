#include "tessaphon/gui/viewport_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/placement_fit.hpp"

namespace tessaphon::gui {

namespace {

constexpr float kLeastPixelsPerPoint = 0.01f;

float scale_with_zoom(const ViewportInfo& info, float zoom) {
  const float scale = info.native_pixels_per_point.value_or(1.0f) * zoom;
  // A NaN scale would fail every comparison; it falls to the floor as well.
  return scale > kLeastPixelsPerPoint ? scale : kLeastPixelsPerPoint;
}

bool usable_side(float side) { return std::isfinite(side) && side > 0.0f; }

}  // namespace

ViewportGeometry current_viewport_geometry(const Context& ctx) {
  const RawInput& input = ctx.input();
  const ViewportInfo info = ctx.viewport();
  const Rect rect = info.inner_rect.value_or(input.screen_rect.value_or(Rect{}));
  ViewportGeometry g;
  g.width = rect.width();
  g.height = rect.height();
  g.pixels_per_point = scale_with_zoom(info, ctx.zoom_factor());
  g.max_texture_side = ctx.max_texture_side();
  g.focused = info.focused.value_or(false);
  return g;
}

std::optional<ViewportGeometry> viewport_geometry_of(const Context& ctx, const RawInput& input) {
  const auto found = input.viewports.find(input.viewport_id);
  const ViewportInfo info = found == input.viewports.end() ? ViewportInfo{} : found->second;
  std::optional<Rect> rect = info.inner_rect;
  if (!rect) rect = input.screen_rect;
  if (!rect || !usable_side(rect->width()) || !usable_side(rect->height())) return std::nullopt;
  ViewportGeometry g;
  g.width = rect->width();
  g.height = rect->height();
  g.pixels_per_point = scale_with_zoom(info, ctx.zoom_factor());
  g.max_texture_side = input.max_texture_side ? *input.max_texture_side : ctx.max_texture_side();
  g.focused = info.focused.value_or(false);
  return g;
}

Rect viewport_input_info(const Context& ctx, Rect rect) {
  const RawInput& input = ctx.input();
  const auto found = input.viewports.find(input.viewport_id);
  if (found == input.viewports.end()) {
    std::fputs("the windowing backend failed to describe the current viewport\n", stderr);
    std::abort();
  }
  const ViewportInfo& info = found->second;
  const WindowState state = info.fullscreen.value_or(false)  ? WindowState::Fullscreen
                            : info.maximized.value_or(false) ? WindowState::Maximized
                                                             : WindowState::Normal;
  return placement_fit_rect(rect, info.monitor_size, info.outer_rect, state);
}

}  // namespace tessaphon::gui
