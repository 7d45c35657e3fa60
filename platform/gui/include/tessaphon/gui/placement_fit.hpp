#pragma once
// Keeping a window rectangle on its monitor.
#include <cstdint>
#include <optional>

#include "tessaphon/gui/geometry.hpp"

namespace tessaphon::gui {

enum class WindowState : std::uint8_t { Normal = 0, Maximized = 1, Fullscreen = 2 };

// Points kept free at the bottom of a monitor, where desktop panels usually sit.
inline constexpr float kMonitorBottomReserve = 48.0f;
// Of a rectangle larger than this, at least this much stays on the monitor in each direction.
inline constexpr float kMinimumVisible = 160.0f;

// `rect` moved, never resized, so that at least the smaller of its size and 160 points shows on
// the monitor in each direction, above the bottom 48 points. Monitors are taken to tile the
// desktop in cells of `monitor_size`; the cell holding the centre of `outer_rect` is the
// window's, the cell at the origin when the outer rectangle is unknown. Unchanged when the
// monitor size is unknown, not finite or below one point, when the window is fullscreen, or when
// it is maximized and its outer rectangle is unknown.
Rect placement_fit_rect(Rect rect, std::optional<Vec2> monitor_size,
                        std::optional<Rect> outer_rect, WindowState state);

}  // namespace tessaphon::gui
