#pragma once
// Positions and sizes in UI points: logical desktop pixels divided by the zoom factor.

namespace tessaphon::gui {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  Vec2 min;
  Vec2 max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return {width(), height()}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tessaphon::gui
