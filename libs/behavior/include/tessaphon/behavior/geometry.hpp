#pragma once
// Points and rectangles of the per-frame behaviours, in 32-bit logical units.

namespace tessaphon::behavior {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Minimum corner and maximum corner.
struct Rect {
  Vec2 min, max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tessaphon::behavior
