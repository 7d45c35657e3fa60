#include "tessaphon/gui/tessellate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tessaphon::gui {

namespace {

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 a) { return std::sqrt(dot(a, a)); }

Vec2 normalized(Vec2 a) {
  const float len = length(a);
  return len > 0.0f ? a * (1.0f / len) : Vec2{0.0f, 0.0f};
}

// The texel that is white in the font atlas.
constexpr Vec2 kWhiteUv{0.0f, 0.0f};

struct Tessellator {
  float pixels_per_point = 1.0f;
  // Width of the soft edge in points; 0 when anti-aliasing is off.
  float feather = 0.0f;
  float tolerance = 0.1f;  // in points
  Mesh& out;

  std::uint32_t vertex(Vec2 pos, Color32 color, Vec2 uv = kWhiteUv) {
    out.vertices.push_back({pos, uv, color});
    return static_cast<std::uint32_t>(out.vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out.indices.insert(out.indices.end(), {a, b, c});
  }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }

  // Points on a circular arc from angle `from` to `to` (radians, y pointing down), both ends
  // included, spaced so that no chord strays further than the tolerance from the arc.
  void arc(std::vector<Vec2>& points, Vec2 center, float radius, float from, float to) const {
    if (radius <= 0.0f) {
      points.push_back(center);
      return;
    }
    const float sweep = std::abs(to - from);
    int steps = 1;
    if (radius > tolerance) {
      const float step = 2.0f * std::acos(std::clamp(1.0f - tolerance / radius, -1.0f, 1.0f));
      steps = std::clamp(static_cast<int>(std::ceil(sweep / std::max(step, 1e-3f))), 1, 256);
    }
    for (int i = 0; i <= steps; ++i) {
      const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
      points.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
  }

  std::vector<Vec2> rounded_rect(const Rect& r, CornerRadius c) const {
    constexpr float pi = std::numbers::pi_v<float>;
    std::vector<Vec2> points;
    arc(points, {r.min.x + c.nw, r.min.y + c.nw}, c.nw, pi, 1.5f * pi);
    arc(points, {r.max.x - c.ne, r.min.y + c.ne}, c.ne, 1.5f * pi, 2.0f * pi);
    arc(points, {r.max.x - c.se, r.max.y - c.se}, c.se, 0.0f, 0.5f * pi);
    arc(points, {r.min.x + c.sw, r.max.y - c.sw}, c.sw, 0.5f * pi, pi);
    return points;
  }

  // Outward unit normals of each point (a miter: long enough that the offset edges stay
  // parallel, within limits at sharp corners). For an open path the ends take their edge's.
  static std::vector<Vec2> normals(const std::vector<Vec2>& points, bool closed) {
    const std::size_t n = points.size();
    float area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = points[i];
      const Vec2 b = points[(i + 1) % n];
      area += a.x * b.y - b.x * a.y;
    }
    const float side = (closed && area < 0.0f) ? -1.0f : 1.0f;
    const auto edge_normal = [&](std::size_t i) {
      const Vec2 d = normalized(points[(i + 1) % n] - points[i]);
      return Vec2{d.y * side, -d.x * side};
    };
    std::vector<Vec2> result(n);
    for (std::size_t i = 0; i < n; ++i) {
      const bool first = i == 0 && !closed;
      const bool last = i + 1 == n && !closed;
      const Vec2 before = first ? edge_normal(0) : edge_normal((i + n - 1) % n);
      const Vec2 after = last ? edge_normal(n - 2) : edge_normal(i);
      const Vec2 mid = normalized(before + after);
      if (mid == Vec2{0.0f, 0.0f}) {
        result[i] = after;
        continue;
      }
      const float cosine = std::max(dot(mid, after), 0.25f);
      result[i] = mid * (1.0f / cosine);
    }
    return result;
  }

  static std::vector<Vec2> without_repeats(std::span<const Vec2> points, bool closed) {
    std::vector<Vec2> kept;
    for (const Vec2 p : points) {
      if (!kept.empty() && length(p - kept.back()) < 1e-4f) continue;
      kept.push_back(p);
    }
    while (closed && kept.size() > 1 && length(kept.front() - kept.back()) < 1e-4f) kept.pop_back();
    return kept;
  }

  // A convex polygon whose edge fades out over `soft` points centred on the outline.
  void fill_convex(std::span<const Vec2> raw, Color32 color, float soft) {
    const std::vector<Vec2> points = without_repeats(raw, true);
    const std::size_t n = points.size();
    if (n < 3 || color.a == 0) return;
    if (soft <= 0.0f) {
      const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
      for (const Vec2 p : points) vertex(p, color);
      for (std::uint32_t i = 1; i + 1 < n; ++i) triangle(base, base + i, base + i + 1);
      return;
    }
    const std::vector<Vec2> ns = normals(points, true);
    const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
    const Color32 clear{};
    for (std::size_t i = 0; i < n; ++i) {
      vertex(points[i] - ns[i] * (soft * 0.5f), color);
      vertex(points[i] + ns[i] * (soft * 0.5f), clear);
    }
    for (std::uint32_t i = 1; i + 1 < n; ++i) triangle(base, base + 2 * i, base + 2 * i + 2);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t j = (i + 1) % static_cast<std::uint32_t>(n);
      quad(base + 2 * i, base + 2 * j, base + 2 * j + 1, base + 2 * i + 1);
    }
  }

  // A band of `stroke.width` points centred on the path.
  void stroke_path(std::span<const Vec2> raw, bool closed, const Stroke& stroke) {
    if (!stroke.visible()) return;
    const std::vector<Vec2> points = without_repeats(raw, closed);
    const std::size_t n = points.size();
    if (n < 2) return;
    const std::vector<Vec2> ns = normals(points, closed);
    Color32 color = to_color32(stroke.color);
    const float half = stroke.width * 0.5f;
    // Rings across the band, outside to inside: offset along the normal and colour.
    struct Ring {
      float offset;
      Color32 color;
    };
    std::vector<Ring> rings;
    if (feather <= 0.0f) {
      rings = {{half, color}, {-half, color}};
    } else if (stroke.width < feather) {
      // Thinner than a pixel: a pixel-wide line as faint as the stroke is thin.
      color = faded(color, stroke.width / feather);
      rings = {{feather, {}}, {0.0f, color}, {-feather, {}}};
    } else {
      const float f = feather * 0.5f;
      rings = {{half + f, {}}, {half - f, color}, {-half + f, color}, {-half - f, {}}};
    }
    const std::uint32_t count = static_cast<std::uint32_t>(rings.size());
    const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
      for (const Ring& ring : rings) vertex(points[i] + ns[i] * ring.offset, ring.color);
    }
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
      const std::uint32_t a = base + static_cast<std::uint32_t>(s) * count;
      const std::uint32_t b = base + static_cast<std::uint32_t>((s + 1) % n) * count;
      for (std::uint32_t k = 0; k + 1 < count; ++k) quad(a + k, b + k, b + k + 1, a + k + 1);
    }
  }

  void rectangle(const shape::Rectangle& r) {
    const float w = r.rect.width();
    const float h = r.rect.height();
    if (!(w > 0.0f && h > 0.0f)) return;
    const float limit = std::min(w, h) * 0.5f;
    const auto clamp_radii = [](CornerRadius c, float delta, float max) {
      const auto one = [&](float v) { return std::clamp(v + delta, 0.0f, std::max(max, 0.0f)); };
      return CornerRadius{one(c.nw), one(c.ne), one(c.sw), one(c.se)};
    };
    if (r.fill.a > 0.0f) {
      const float blur = std::max(r.blur_width, 0.0f);
      const float soft = std::max(feather, blur);
      // A blurred corner rounds by half the blur, so that the soft rim's inner edge does not fold
      // over itself in a tighter corner.
      fill_convex(rounded_rect(r.rect, clamp_radii(r.corner_radius, blur * 0.5f, limit)),
                  to_color32(r.fill), soft);
    }
    if (!r.stroke.visible()) return;
    const float half = r.stroke.width * 0.5f;
    const float offset = r.stroke_kind == StrokeKind::Inside    ? -half
                         : r.stroke_kind == StrokeKind::Outside ? half
                                                                : 0.0f;
    const Rect outline{{r.rect.min.x - offset, r.rect.min.y - offset},
                       {r.rect.max.x + offset, r.rect.max.y + offset}};
    if (outline.width() <= 0.0f || outline.height() <= 0.0f) {
      // The stroke fills the whole rectangle.
      fill_convex(rounded_rect(r.rect, clamp_radii(r.corner_radius, 0.0f, limit)),
                  to_color32(r.stroke.color), feather);
      return;
    }
    const float outline_limit = std::min(outline.width(), outline.height()) * 0.5f;
    stroke_path(rounded_rect(outline, clamp_radii(r.corner_radius, offset, outline_limit)), true,
                r.stroke);
  }

  void circle(const shape::Circle& c) {
    if (!(c.radius > 0.0f)) return;
    std::vector<Vec2> points;
    constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
    arc(points, c.center, c.radius, 0.0f, two_pi);
    points.pop_back();  // the end repeats the start
    if (points.size() < 8) {
      points.clear();
      for (int i = 0; i < 8; ++i) {
        const float a = two_pi * static_cast<float>(i) / 8.0f;
        points.push_back({c.center.x + c.radius * std::cos(a), c.center.y + c.radius * std::sin(a)});
      }
    }
    fill_convex(points, to_color32(c.fill), feather);
    stroke_path(points, true, c.stroke);
  }

  void text(const shape::Text& t) {
    if (!t.galley) return;
    const float cosine = std::cos(t.angle);
    const float sine = std::sin(t.angle);
    const auto place = [&](Vec2 p) {
      return Vec2{t.pos.x + p.x * cosine - p.y * sine, t.pos.y + p.x * sine + p.y * cosine};
    };
    for (const PlacedGlyph& g : t.galley->glyphs) {
      const Color32 color = to_color32(t.override_color.value_or(g.color));
      if (color.a == 0 || g.rect.width() <= 0.0f || g.rect.height() <= 0.0f) continue;
      const std::uint32_t a = vertex(place(g.rect.min), color, g.uv.min);
      const std::uint32_t b = vertex(place({g.rect.max.x, g.rect.min.y}), color,
                                     {g.uv.max.x, g.uv.min.y});
      const std::uint32_t c = vertex(place(g.rect.max), color, g.uv.max);
      const std::uint32_t d = vertex(place({g.rect.min.x, g.rect.max.y}), color,
                                     {g.uv.min.x, g.uv.max.y});
      quad(a, b, c, d);
    }
    for (const GalleyLine& line : t.galley->lines) {
      const Vec2 points[2] = {place(line.from), place(line.to)};
      stroke_path(points, false, {line.width, t.override_color.value_or(line.color)});
    }
  }

  void image(const shape::Image& im) {
    const Color32 tint = to_color32(im.tint);
    if (tint.a == 0 && tint.r == 0 && tint.g == 0 && tint.b == 0) return;
    const Rect& r = im.rect;
    const std::uint32_t a = vertex(r.min, tint, im.uv.min);
    const std::uint32_t b = vertex({r.max.x, r.min.y}, tint, {im.uv.max.x, im.uv.min.y});
    const std::uint32_t c = vertex(r.max, tint, im.uv.max);
    const std::uint32_t d = vertex({r.min.x, r.max.y}, tint, {im.uv.min.x, im.uv.max.y});
    quad(a, b, c, d);
  }

  void operator()(const shape::Empty&) {}
  void operator()(const shape::Rectangle& r) { rectangle(r); }
  void operator()(const shape::Circle& c) { circle(c); }
  void operator()(const shape::Path& p) {
    if (p.closed && p.points.size() >= 3) fill_convex(p.points, to_color32(p.fill), feather);
    stroke_path(p.points, p.closed, p.stroke);
  }
  void operator()(const shape::Segment& s) { stroke_path(s.points, false, s.stroke); }
  void operator()(const shape::Text& t) { text(t); }
  void operator()(const shape::Image& im) { image(im); }
  void operator()(const Mesh& m) { mesh_append(out, m); }
};

TextureId texture_of(const Shape& shape) {
  if (const auto* im = std::get_if<shape::Image>(&shape)) return im->texture;
  if (const auto* m = std::get_if<Mesh>(&shape)) return m->texture;
  return kFontTexture;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

}  // namespace

void tessellate_shape(const Shape& shape, float pixels_per_point,
                      const TessellationOptions& options, Mesh& out) {
  const float ppp = std::max(pixels_per_point, 1e-3f);
  Tessellator t{ppp, options.anti_alias ? 1.0f / ppp : 0.0f,
                std::max(options.curve_tolerance, 1e-3f) / ppp, out};
  std::visit(t, shape);
}

Mesh& MeshFrame::mesh_for(const Rect& clip, TextureId texture) {
  if (used_ > 0) {
    ClippedMesh& last = meshes_[used_ - 1];
    if (last.clip == clip && last.mesh.texture == texture) return last.mesh;
    if (last.mesh.indices.empty()) {
      last.clip = clip;
      last.mesh.texture = texture;
      last.mesh.vertices.clear();
      return last.mesh;
    }
  }
  if (used_ == meshes_.size()) meshes_.emplace_back();
  ClippedMesh& next = meshes_[used_++];
  next.clip = clip;
  next.mesh.texture = texture;
  next.mesh.vertices.clear();
  next.mesh.indices.clear();
  return next.mesh;
}

void tessellate_shapes(std::span<const ClippedShape> shapes, float pixels_per_point,
                       const TessellationOptions& options, MeshFrame& out,
                       const LayerTransform& transform) {
  const float scaling = transform.scaling > 0.0f ? transform.scaling : 1.0f;
  const bool moved = transform != LayerTransform{};
  for (const ClippedShape& clipped : shapes) {
    if (std::holds_alternative<shape::Empty>(clipped.shape)) continue;
    if (!overlaps(visual_bounds(clipped.shape), clipped.clip)) continue;
    const Rect clip = moved ? transform.apply(clipped.clip) : clipped.clip;
    Mesh& mesh = out.mesh_for(clip, texture_of(clipped.shape));
    const std::size_t first = mesh.vertices.size();
    tessellate_shape(clipped.shape, pixels_per_point * scaling, options, mesh);
    if (moved) {
      for (std::size_t i = first; i < mesh.vertices.size(); ++i)
        mesh.vertices[i].pos = transform.apply(mesh.vertices[i].pos);
    }
  }
}

}  // namespace tessaphon::gui
