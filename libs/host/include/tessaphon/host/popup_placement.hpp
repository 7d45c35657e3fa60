#pragma once
#include <cstdint>
#include <optional>

namespace tessaphon::host {

// x0, y0, x1, y1 with y growing downwards.
struct PopupRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PopupRect&, const PopupRect&) = default;
};

struct PopupPoint {
  float x = 0, y = 0;
  friend bool operator==(const PopupPoint&, const PopupPoint&) = default;
};

// Start and end are left and right, swapped in a right-to-left layout.
enum class PopupSide : std::uint8_t { Below, Above, Start, End };

struct PopupRequest {
  std::optional<PopupRect> keep_clear;  // the shifted popup must not overlap this
  // 0: no minimum width; 1: at least the anchor's width (below and above only); else min_width.
  std::uint32_t min_width_mode = 0;
  float min_width = 0;
  PopupRect anchor;
  float width = 0;
  float height = 0;
  float gap = 0;
  PopupPoint bounds_min;
  PopupPoint bounds_max;
  PopupPoint shift;
  bool right_to_left = false;
  // Lets a popup beside the anchor align with the anchor's other end when that fits better.
  bool flip_alignment = false;
  // Below or above: the height is bounded by the bounds rather than the room beside the anchor,
  // and the preferred side is kept when the popup does not fit on the other side either.
  bool shrink_vertically = false;
  std::uint8_t align = 0;  // 0 start, 1 center, 2 end
  PopupSide side = PopupSide::Below;
  std::optional<PopupSide> forced_side;  // none: choose automatically
  friend bool operator==(const PopupRequest&, const PopupRequest&) = default;
};

struct PopupPlacement {
  PopupRect rect;
  PopupSide side = PopupSide::Below;
  friend bool operator==(const PopupPlacement&, const PopupPlacement&) = default;
};

// Where a popup goes beside its anchor: on the preferred side unless the opposite one has more
// room, no larger than the room allows, aligned with the anchor and kept inside the bounds.
// Non-finite inputs count as 0; it never fails.
PopupPlacement place_popup(const PopupRequest& request);

}  // namespace tessaphon::host
