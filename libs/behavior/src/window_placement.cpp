#include "tessaphon/behavior/window_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::behavior {

namespace {

constexpr float kMaxWindowLength = 100000.0F;

// A scale near zero would put logical positions (pixels divided by the scale) out at infinity,
// so a stored or monitor scale counts only within these bounds; otherwise 1 is used.
constexpr float kMinScale = 0.01F;
constexpr float kMaxScale = 16.0F;

bool usable_scale(float scale) { return scale >= kMinScale && scale <= kMaxScale; }

float monitor_scale(const Monitor& m) { return usable_scale(m.scale) ? m.scale : 1.0F; }

// The logical size a window may take on the monitor; at least 1 on each axis.
std::array<float, 2> usable_size(const Monitor& m, const WindowRequest& request) {
  const float scale = monitor_scale(m);
  std::array<float, 2> u{};
  for (int a = 0; a < 2; ++a) {
    u[a] = m.work_area ? static_cast<float>(m.work_area->size[a]) / scale
                       : static_cast<float>(m.size[a]) / scale - std::fmax(request.insets[a], 0.0F);
    u[a] = std::fmax(u[a], 1.0F);
  }
  return u;
}

std::array<float, 2> fitted_size(std::array<float, 2> wanted, std::array<float, 2> min_size, std::array<float, 2> room) {
  std::array<float, 2> out{};
  for (int a = 0; a < 2; ++a)
    out[a] = std::fmax(std::fmax(std::fmin(wanted[a], room[a]), std::fmin(min_size[a], room[a])), 1.0F);
  return out;
}

PixelRect monitor_rect(const Monitor& m) {
  return {static_cast<double>(m.position[0]), static_cast<double>(m.position[1]),
          static_cast<double>(m.position[0]) + m.size[0], static_cast<double>(m.position[1]) + m.size[1]};
}

double overlap_along(double a_min, double a_max, double b_min, double b_max) {
  return std::fmax(std::fmin(a_max, b_max) - std::fmax(a_min, b_min), 0.0);
}

// The window's pixel rectangle when its logical size is drawn at `scale`.
PixelRect window_rect(std::array<std::int32_t, 2> pos, std::array<float, 2> size, float scale) {
  return {static_cast<double>(pos[0]), static_cast<double>(pos[1]),
          static_cast<double>(pos[0]) + static_cast<double>(scale) * size[0],
          static_cast<double>(pos[1]) + static_cast<double>(scale) * size[1]};
}

std::int32_t to_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::size_t fallback_monitor(std::span<const Monitor> monitors) {
  for (std::size_t i = 0; i < monitors.size(); ++i)
    if (monitors[i].position[0] == 0 && monitors[i].position[1] == 0) return i;
  return 0;
}

}  // namespace

std::optional<window::Placement> sanitize_placement(const window::Placement& placement) {
  const auto size_ok = [](float v) { return v >= 1.0F && v <= kMaxWindowLength; };  // NaN fails both
  if (!size_ok(placement.normal.size[0]) || !size_ok(placement.normal.size[1])) return std::nullopt;
  window::Placement out = placement;
  if (!std::isfinite(out.normal.pos[0]) || !std::isfinite(out.normal.pos[1])) out.normal.pos = {0, 0};
  if (!usable_scale(out.scale)) out.scale = 1.0F;
  if (!(std::isfinite(out.zoom) && out.zoom >= 0.1F && out.zoom <= 10.0F)) out.zoom = 1.0F;
  return out;
}

std::optional<std::size_t> best_monitor_for_rect(std::span<const Monitor> monitors, const PixelRect& rect) {
  std::optional<std::size_t> best;
  double best_overlap = 0.0, best_gap = 0.0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    if (m.size[0] == 0 || m.size[1] == 0) continue;
    const PixelRect r = monitor_rect(m);
    const double overlap = overlap_along(rect.min_x, rect.max_x, r.min_x, r.max_x) *
                           overlap_along(rect.min_y, rect.max_y, r.min_y, r.max_y);
    const double gx = std::fmax(std::fmax(r.min_x - rect.max_x, rect.min_x - r.max_x), 0.0);
    const double gy = std::fmax(std::fmax(r.min_y - rect.max_y, rect.min_y - r.max_y), 0.0);
    const double gap = gx * gx + gy * gy;
    if (!best || overlap > best_overlap || (overlap == best_overlap && gap <= best_gap)) {
      best = i;
      best_overlap = overlap;
      best_gap = gap;
    }
  }
  return best;
}

std::array<std::int32_t, 2> fit_position_on_monitor(const Monitor& monitor, std::array<std::int32_t, 2> position_px,
                                                    std::array<float, 2> logical_size) {
  const auto& start = monitor.work_area ? monitor.work_area->position : monitor.position;
  const auto& length = monitor.work_area ? monitor.work_area->size : monitor.size;
  const double scale = monitor_scale(monitor);
  std::array<std::int32_t, 2> out{};
  for (int a = 0; a < 2; ++a) {
    const std::int64_t window = base::round_to_i64(static_cast<double>(logical_size[a]) * scale);
    const std::int64_t lo = start[a];
    const std::int64_t hi = std::max(lo, base::saturating_sub(lo + static_cast<std::int64_t>(length[a]), window));
    out[a] = to_i32(std::clamp<std::int64_t>(position_px[a], lo, hi));
  }
  return out;
}

window::Placement restore_window_placement(const std::optional<window::Placement>& stored_in,
                                           std::span<const Monitor> monitors, bool prefer_given,
                                           std::size_t given_index, const WindowRequest& request) {
  const std::optional<window::Placement> stored = stored_in ? sanitize_placement(*stored_in) : std::nullopt;
  const bool given_ok = prefer_given && given_index < monitors.size();
  constexpr std::array<float, 2> kLimit{kMaxWindowLength, kMaxWindowLength};
  window::Placement out;
  if (!stored) {
    if (monitors.empty()) {
      out.normal.size = fitted_size(request.default_size, request.min_size, kLimit);
      return out;
    }
    const Monitor& m = monitors[given_ok ? given_index : fallback_monitor(monitors)];
    const auto room = usable_size(m, request);
    out.monitor = m.key;
    out.normal.size = fitted_size(request.default_size, request.min_size, room);
    out.scale = monitor_scale(m);
    out.maximized = request.default_size[0] > room[0] || request.default_size[1] > room[1];
    return out;
  }

  const bool position_usable = !request.ignore_position && stored->position_px.has_value();
  if (monitors.empty()) {
    out = *stored;
    out.normal.size = fitted_size(stored->normal.size, request.min_size, kLimit);
    if (position_usable) {
      out.normal.pos = {static_cast<float>((*stored->position_px)[0]) / stored->scale,
                        static_cast<float>((*stored->position_px)[1]) / stored->scale};
    } else {
      out.normal.pos = {0, 0};
      out.position_px.reset();
    }
    out.fullscreen = stored->fullscreen && request.allow_fullscreen;
    return out;
  }

  // A monitor on which at least 64 logical units of the window (or all of a smaller one) show,
  // with 8 pixels of tolerance.
  std::optional<std::size_t> visible;
  if (position_usable) {
    bool best_match = false;
    double best_area = -1.0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      const Monitor& m = monitors[i];
      const float scale = monitor_scale(m);
      const PixelRect w = window_rect(*stored->position_px, stored->normal.size, scale);
      const PixelRect r = monitor_rect(m);
      const double ox = overlap_along(w.min_x, w.max_x, r.min_x, r.max_x);
      const double oy = overlap_along(w.min_y, w.max_y, r.min_y, r.max_y);
      const bool shows = static_cast<double>(scale) * std::fmin(stored->normal.size[0], 64.0F) <= ox + 8.0 &&
                         static_cast<double>(scale) * std::fmin(stored->normal.size[1], 64.0F) <= oy + 8.0;
      if (!shows) continue;
      const bool match = stored->monitor && *stored->monitor == m.key;
      const double area = (ox / scale) * (oy / scale);
      if (!visible || match > best_match || (match == best_match && area >= best_area)) {
        visible = i;
        best_match = match;
        best_area = area;
      }
    }
  }

  std::size_t chosen = 0;
  if (visible) {
    chosen = *visible;
  } else {
    std::optional<std::size_t> keyed;
    if (stored->monitor)
      for (std::size_t i = 0; i < monitors.size() && !keyed; ++i)
        if (monitors[i].key == *stored->monitor) keyed = i;
    if (keyed) {
      chosen = *keyed;
    } else if (position_usable) {
      const auto best =
          best_monitor_for_rect(monitors, window_rect(*stored->position_px, stored->normal.size, stored->scale));
      chosen = best ? *best : fallback_monitor(monitors);
    } else {
      chosen = given_ok ? given_index : fallback_monitor(monitors);
    }
  }

  const Monitor& m = monitors[chosen];
  const auto size = fitted_size(stored->normal.size, request.min_size, usable_size(m, request));
  out.monitor = m.key;
  out.normal.size = size;
  if (visible && size == stored->normal.size) {
    out.position_px = stored->position_px;
    out.scale = stored->monitor && *stored->monitor == m.key ? stored->scale : monitor_scale(m);
  } else {
    out.scale = monitor_scale(m);
    if (position_usable) out.position_px = fit_position_on_monitor(m, *stored->position_px, size);
  }
  if (out.position_px)
    out.normal.pos = {static_cast<float>((*out.position_px)[0]) / out.scale,
                      static_cast<float>((*out.position_px)[1]) / out.scale};
  out.zoom = stored->zoom;
  out.maximized = stored->maximized;
  out.fullscreen = stored->fullscreen && request.allow_fullscreen;
  return out;
}

}  // namespace tessaphon::behavior
