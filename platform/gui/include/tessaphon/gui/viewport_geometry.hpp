#pragma once
// A window's geometry in one record, for screenshots and for input injected into a pass.
#include <cstdint>
#include <optional>

#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/input.hpp"

namespace tessaphon::gui {

class Context;

struct ViewportGeometry {
  // In points.
  float width = 0.0f;
  float height = 0.0f;
  // The largest texture side the renderer accepts.
  std::uint64_t max_texture_side = 0;
  // Native pixels per point times the context's zoom factor, at least 0.01.
  float pixels_per_point = 1.0f;
  bool focused = false;
  friend bool operator==(const ViewportGeometry&, const ViewportGeometry&) = default;
};

// The geometry of the window whose pass runs: its inner rectangle, else the input's screen
// rectangle. Call it inside a pass, on the pass's thread.
ViewportGeometry current_viewport_geometry(const Context& ctx);

// The geometry of the window `input` is for, before the input reaches a pass. Empty when neither
// the window's inner rectangle nor the screen rectangle is known, or when the one found has no
// positive finite width and height.
std::optional<ViewportGeometry> viewport_geometry_of(const Context& ctx, const RawInput& input);

// `rect` kept on the monitor of the window whose pass runs, given that window's monitor size,
// outer rectangle and state. The windowing layer always describes the window of a pass; input
// that lacks its entry stops the program as a fault of the backend.
Rect viewport_input_info(const Context& ctx, Rect rect);

}  // namespace tessaphon::gui
