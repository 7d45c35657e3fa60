#include <cmath>

#include "tessaphon/svg/svg_guard_model.hpp"

namespace tessaphon::svg {

Transform concat(const Transform& p, const Transform& q) {
  return {p.a * q.a + p.c * q.b,       p.b * q.a + p.d * q.b,       p.a * q.c + p.c * q.d,
          p.b * q.c + p.d * q.d,       p.a * q.e + p.c * q.f + p.e, p.b * q.e + p.d * q.f + p.f};
}

Transform scale_transform(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

float scale_x(const Transform& t) { return std::sqrt(t.a * t.a + t.b * t.b); }
float scale_y(const Transform& t) { return std::sqrt(t.c * t.c + t.d * t.d); }

std::optional<Rect> map_rect(const Rect& r, const Transform& t) {
  const float xs[] = {r.x, r.x + r.width};
  const float ys[] = {r.y, r.y + r.height};
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (float x : xs) {
    for (float y : ys) {
      const float mx = t.a * x + t.c * y + t.e;
      const float my = t.b * x + t.d * y + t.f;
      if (!std::isfinite(mx) || !std::isfinite(my)) return std::nullopt;
      min_x = std::fmin(min_x, mx);
      max_x = std::fmax(max_x, mx);
      min_y = std::fmin(min_y, my);
      max_y = std::fmax(max_y, my);
    }
  }
  const Rect mapped{min_x, min_y, max_x - min_x, max_y - min_y};
  if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.width) ||
      !std::isfinite(mapped.height) || !(mapped.width > 0) || !(mapped.height > 0))
    return std::nullopt;
  return mapped;
}

}  // namespace tessaphon::svg
