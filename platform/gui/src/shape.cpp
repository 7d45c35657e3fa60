#include "tessaphon/gui/shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaphon::gui {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Bounds {
  Rect r{{kInf, kInf}, {-kInf, -kInf}};
  void add(Vec2 p) {
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
  }
  // Grows by `margin` and by the one pixel of soft edge any outline may get.
  Rect grown(float margin) const {
    const float m = margin + 1.0f;
    return {{r.min.x - m, r.min.y - m}, {r.max.x + m, r.max.y + m}};
  }
};

float stroke_margin(const Stroke& s) {
  return s.visible() ? s.width * 0.5f : 0.0f;
}

}  // namespace

Color32 to_color32(Rgba c) {
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color32 faded(Color32 c, float factor) {
  const float f = std::clamp(factor, 0.0f, 1.0f);
  const auto one = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(v) * f));
  };
  return {one(c.r), one(c.g), one(c.b), one(c.a)};
}

void mesh_append(Mesh& mesh, const Mesh& other) {
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), other.vertices.begin(), other.vertices.end());
  mesh.indices.reserve(mesh.indices.size() + other.indices.size());
  for (const std::uint32_t i : other.indices) {
    // An index past the mesh's own vertices would read another shape's: such a triangle is
    // dropped whole.
    if (i >= other.vertices.size()) {
      mesh.indices.resize(mesh.indices.size() - mesh.indices.size() % 3);
      continue;
    }
    mesh.indices.push_back(base + i);
  }
  mesh.indices.resize(mesh.indices.size() - mesh.indices.size() % 3);
}

Rect visual_bounds(const Shape& shape) {
  Bounds b;
  float margin = 0.0f;
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, shape::Rectangle>) {
          b.add(s.rect.min);
          b.add(s.rect.max);
          const float stroke = s.stroke_kind == StrokeKind::Inside ? 0.0f
                               : s.stroke_kind == StrokeKind::Middle
                                   ? stroke_margin(s.stroke)
                                   : 2.0f * stroke_margin(s.stroke);
          margin = stroke + std::max(s.blur_width, 0.0f) * 0.5f;
        } else if constexpr (std::is_same_v<S, shape::Circle>) {
          b.add({s.center.x - s.radius, s.center.y - s.radius});
          b.add({s.center.x + s.radius, s.center.y + s.radius});
          margin = stroke_margin(s.stroke);
        } else if constexpr (std::is_same_v<S, shape::Path>) {
          for (const Vec2 p : s.points) b.add(p);
          // A sharp corner's miter may reach further than half the width.
          margin = 2.0f * stroke_margin(s.stroke);
        } else if constexpr (std::is_same_v<S, shape::Segment>) {
          b.add(s.points[0]);
          b.add(s.points[1]);
          margin = stroke_margin(s.stroke);
        } else if constexpr (std::is_same_v<S, shape::Text>) {
          if (!s.galley) return;
          const float c = std::cos(s.angle);
          const float n = std::sin(s.angle);
          const Rect& g = s.galley->rect;
          for (const Vec2 p : {g.min, g.max, Vec2{g.min.x, g.max.y}, Vec2{g.max.x, g.min.y}})
            b.add({s.pos.x + p.x * c - p.y * n, s.pos.y + p.x * n + p.y * c});
          for (const GalleyLine& line : s.galley->lines) margin = std::max(margin, line.width);
        } else if constexpr (std::is_same_v<S, shape::Image>) {
          b.add(s.rect.min);
          b.add(s.rect.max);
        } else if constexpr (std::is_same_v<S, Mesh>) {
          for (const Vertex& v : s.vertices) b.add(v.pos);
        }
      },
      shape);
  if (b.r.min.x > b.r.max.x) return b.r;
  return b.grown(margin);
}

}  // namespace tessaphon::gui
