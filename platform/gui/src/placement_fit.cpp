#include "tessaphon/gui/placement_fit.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::gui {

namespace {

// The start of the span [lo, hi) of `length` placed so that `visible` of it lies inside.
float fit_span(float start, float length, float lo, float hi) {
  const float visible = std::min(length, kMinimumVisible);
  const float least = lo - (length - visible);
  // A monitor smaller than the visible part keeps the rectangle's start on the monitor.
  const float most = std::max(least, hi - visible);
  return std::clamp(start, least, most);
}

bool finite(Rect r) {
  return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) &&
         std::isfinite(r.max.y);
}

}  // namespace

Rect placement_fit_rect(Rect rect, std::optional<Vec2> monitor_size,
                        std::optional<Rect> outer_rect, WindowState state) {
  if (!monitor_size || !std::isfinite(monitor_size->x) || !std::isfinite(monitor_size->y) ||
      monitor_size->x < 1.0f || monitor_size->y < 1.0f) {
    return rect;
  }
  if (state == WindowState::Fullscreen) return rect;
  if (state == WindowState::Maximized && !outer_rect) return rect;
  if (!finite(rect)) return rect;

  Vec2 cell{0.0f, 0.0f};
  if (outer_rect && finite(*outer_rect)) {
    const float cx = (outer_rect->min.x + outer_rect->max.x) * 0.5f;
    const float cy = (outer_rect->min.y + outer_rect->max.y) * 0.5f;
    cell = {std::floor(cx / monitor_size->x) * monitor_size->x,
            std::floor(cy / monitor_size->y) * monitor_size->y};
  }
  const Vec2 size = rect.size();
  const float x = fit_span(rect.min.x, size.x, cell.x, cell.x + monitor_size->x);
  const float y =
      fit_span(rect.min.y, size.y, cell.y, cell.y + monitor_size->y - kMonitorBottomReserve);
  return Rect{{x, y}, {x + size.x, y + size.y}};
}

}  // namespace tessaphon::gui
