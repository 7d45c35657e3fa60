#pragma once
// Where a native window opens: its stored placement made usable and restored onto the monitors
// present now, visible and within their size. Pixel sums run in 64 bits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tessaphon/window/placement.hpp"

namespace tessaphon::behavior {

// A stored placement made usable: refused (none) unless both normal size components lie in
// [1, 100000]; a non-finite position becomes the origin, a scale outside [0.01, 16] and a zoom
// outside [0.1, 10] become 1.
std::optional<window::Placement> sanitize_placement(const window::Placement& placement);

// A connected monitor as the desktop reports it.
struct Monitor {
  window::MonitorKey key;
  std::array<std::int32_t, 2> position{};
  std::array<std::uint32_t, 2> size{};
  // The part not taken by desktop panels: position and size in pixels.
  struct Area {
    std::array<std::int32_t, 2> position{};
    std::array<std::uint32_t, 2> size{};
  };
  std::optional<Area> work_area;
  float scale = 1.0F;  // counts only within [0.01, 16], else 1
};

// The window's own wishes.
struct WindowRequest {
  std::array<float, 2> default_size{800.0F, 600.0F};
  std::array<float, 2> min_size{};
  std::array<float, 2> insets{};  // window decorations, when a monitor has no work area
  bool allow_fullscreen = true;
  bool ignore_position = false;   // never restore a stored position
};

// A rectangle in desktop pixels.
struct PixelRect {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// The monitor (index into `monitors`) that overlaps `rect` most; among equal overlaps the nearest,
// among full ties the later one. Monitors without area take no part.
std::optional<std::size_t> best_monitor_for_rect(std::span<const Monitor> monitors, const PixelRect& rect);

// `position_px` moved, per axis, so that a window of `logical_size` lies inside the monitor's
// work area (or whole area); a window larger than the area starts at the area's start.
std::array<std::int32_t, 2> fit_position_on_monitor(const Monitor& monitor, std::array<std::int32_t, 2> position_px,
                                                    std::array<float, 2> logical_size);

// The placement a window opens with. Without a stored placement it opens on the given monitor
// (`prefer_given` and `given_index` in range) or the primary; a stored placement keeps its
// position when enough of the window is still on a monitor, else moves onto the best monitor.
window::Placement restore_window_placement(const std::optional<window::Placement>& stored,
                                           std::span<const Monitor> monitors, bool prefer_given,
                                           std::size_t given_index, const WindowRequest& request);

}  // namespace tessaphon::behavior
