#pragma once
// What a pass paints: shapes in points, each with the clip rectangle it is drawn through.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "tessaphon/gui/color.hpp"
#include "tessaphon/gui/galley.hpp"
#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/mesh.hpp"
#include "tessaphon/gui/texture.hpp"

namespace tessaphon::gui {

struct Stroke {
  float width = 0.0f;
  Rgba color{0.0f, 0.0f, 0.0f, 0.0f};
  bool visible() const { return width > 0.0f && color.a > 0.0f; }
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// Where a rectangle's stroke lies against its edge.
enum class StrokeKind : std::uint8_t { Inside, Middle, Outside };

struct CornerRadius {
  float nw = 0.0f;
  float ne = 0.0f;
  float sw = 0.0f;
  float se = 0.0f;
  static CornerRadius same(float r) { return {r, r, r, r}; }
  friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};

inline constexpr Rgba kTransparent{0.0f, 0.0f, 0.0f, 0.0f};

namespace shape {

struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};

// `blur_width` softens the edge over that many points, centred on the rectangle's outline.
struct Rectangle {
  Rect rect;
  CornerRadius corner_radius;
  Rgba fill = kTransparent;
  Stroke stroke;
  StrokeKind stroke_kind = StrokeKind::Inside;
  float blur_width = 0.0f;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// The stroke is centred on the circle's outline.
struct Circle {
  Vec2 center;
  float radius = 0.0f;
  Rgba fill = kTransparent;
  Stroke stroke;
  friend bool operator==(const Circle&, const Circle&) = default;
};

// The fill of a closed path is drawn as a convex polygon; an open path is only stroked.
struct Path {
  std::vector<Vec2> points;
  bool closed = false;
  Rgba fill = kTransparent;
  Stroke stroke;
  friend bool operator==(const Path&, const Path&) = default;
};

struct Segment {
  std::array<Vec2, 2> points;
  Stroke stroke;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// The galley's top-left corner at `pos`, turned clockwise by `angle` radians about it.
// `override_color` replaces the colour of every glyph.
struct Text {
  Vec2 pos;
  std::shared_ptr<const Galley> galley;
  std::optional<Rgba> override_color;
  float angle = 0.0f;
  friend bool operator==(const Text&, const Text&) = default;
};

// `uv` picks the part of the texture (0..1) that fills `rect`; `tint` multiplies it.
struct Image {
  Rect rect;
  TextureId texture;
  Rect uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
  Rgba tint{1.0f, 1.0f, 1.0f, 1.0f};
  friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace shape

using Shape = std::variant<shape::Empty, shape::Rectangle, shape::Circle, shape::Path,
                           shape::Segment, shape::Text, shape::Image, Mesh>;

struct ClippedShape {
  Rect clip;
  Shape shape;
  friend bool operator==(const ClippedShape&, const ClippedShape&) = default;
};

// The box that holds everything the shape draws (strokes and blur included), in its own space.
Rect visual_bounds(const Shape& shape);

}  // namespace tessaphon::gui
