#include "tessaphon/behavior/hit.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace tessaphon::behavior {

namespace {

// Distance from p to the segment a-b. The parameter is clamped below, then above; a NaN
// parameter stays NaN and so does the distance.
float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  float t = 0.0F;
  if (len2 != 0.0F) {
    t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (t < 0.0F) t = 0.0F;
    if (t > 1.0F) t = 1.0F;
  }
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Crossing-number test: inside when a ray to the right crosses an odd number of edges.
bool even_odd_inside(Vec2 p, const std::vector<Vec2>& vertices) {
  if (vertices.empty()) return false;
  bool inside = false;
  Vec2 prev = vertices.back();
  for (const Vec2& cur : vertices) {
    if ((cur.y > p.y) != (prev.y > p.y) && p.x < (prev.x - cur.x) * (p.y - cur.y) / (prev.y - cur.y) + cur.x)
      inside = !inside;
    prev = cur;
  }
  return inside;
}

Rect vertex_bounds(const std::vector<Vec2>& points) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Rect r{{kInf, kInf}, {-kInf, -kInf}};
  for (const Vec2& p : points) {
    r.min.x = std::fmin(r.min.x, p.x);
    r.min.y = std::fmin(r.min.y, p.y);
    r.max.x = std::fmax(r.max.x, p.x);
    r.max.y = std::fmax(r.max.y, p.y);
  }
  return r;
}

// Whether some edge (the closing edge last -> first included) lies within `reach` of p.
bool near_edges(Vec2 p, const std::vector<Vec2>& vertices, float reach) {
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
    if (segment_distance(p, vertices[i], vertices[i + 1]) <= reach) return true;
  return !vertices.empty() && segment_distance(p, vertices.back(), vertices.front()) <= reach;
}

bool in_rect(Vec2 p, const Rect& r) { return r.min.x <= p.x && p.x <= r.max.x && r.min.y <= p.y && p.y <= r.max.y; }

Vec2 moved(Vec2 p, Vec2 by) { return {p.x + by.x, p.y + by.y}; }

Rect moved_rect(const Rect& r, Vec2 by) {
  const Vec2 min = moved(r.min, by);
  return {min, {min.x + (r.max.x - r.min.x), min.y + (r.max.y - r.min.y)}};
}

std::vector<Vec2> moved_points(const std::vector<Vec2>& points, Vec2 by) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2& p : points) out.push_back(moved(p, by));
  return out;
}

struct Contains {
  Vec2 p;
  float min_across;
  float half;

  bool operator()(const Rect& r) const {
    // fmax turns a NaN difference into no padding.
    const float pad_x = std::fmax(min_across - r.width(), 0.0F) / 2.0F;
    const float pad_y = std::fmax(min_across - r.height(), 0.0F) / 2.0F;
    return r.min.x - pad_x <= p.x && p.x <= r.max.x + pad_x && r.min.y - pad_y <= p.y && p.y <= r.max.y + pad_y;
  }
  bool operator()(const HitCircle& c) const {
    return std::hypot(c.center.x - p.x, c.center.y - p.y) <= std::fmax(c.radius, half);
  }
  bool operator()(const HitSegment& s) const { return segment_distance(p, s.a, s.b) <= std::fmax(half, 4.0F); }
  bool operator()(const HitPolyline& l) const {
    const float reach = std::fmax(l.reach, half);
    for (std::size_t i = 0; i + 1 < l.points.size(); ++i)
      if (segment_distance(p, l.points[i], l.points[i + 1]) <= reach) return true;
    return l.closed && !l.points.empty() && segment_distance(p, l.points.back(), l.points.front()) <= reach;
  }
  bool operator()(const HitPolygon& g) const {
    if (g.vertices.empty()) return false;
    if (even_odd_inside(p, g.vertices)) return true;
    const Rect b = vertex_bounds(g.vertices);
    // Only a polygon thinner than the target size is widened to it.
    if (!(min_across > b.width() || min_across > b.height())) return false;
    return near_edges(p, g.vertices, half);
  }
  bool operator()(const HitOutsidePolygon& o) const {
    return in_rect(p, o.within) && (o.polygon.empty() || !even_odd_inside(p, o.polygon));
  }
  bool operator()(const HitExcluding& e) const {
    if (!e.shape || !std::visit(*this, e.shape->shape)) return false;
    for (const HitCircle& hole : e.holes)
      if (std::hypot(hole.center.x - p.x, hole.center.y - p.y) <= hole.radius) return false;
    return true;
  }
};

struct Bounds {
  Rect operator()(const Rect& r) const { return r; }
  Rect operator()(const HitCircle& c) const {
    const float r = (2.0F * c.radius) * 0.5F;
    return {{c.center.x - r, c.center.y - r}, {c.center.x + r, c.center.y + r}};
  }
  Rect operator()(const HitSegment& s) const {
    return {{std::fmin(s.a.x, s.b.x), std::fmin(s.a.y, s.b.y)}, {std::fmax(s.a.x, s.b.x), std::fmax(s.a.y, s.b.y)}};
  }
  Rect operator()(const HitPolyline& l) const { return vertex_bounds(l.points); }
  Rect operator()(const HitPolygon& g) const { return vertex_bounds(g.vertices); }
  Rect operator()(const HitOutsidePolygon& o) const { return o.within; }
  Rect operator()(const HitExcluding&) const { return {}; }  // never reached: unwrapped first
};

struct Translate {
  Vec2 by;
  HitGeometry operator()(const Rect& r) const { return {moved_rect(r, by)}; }
  HitGeometry operator()(const HitCircle& c) const { return {HitCircle{moved(c.center, by), c.radius}}; }
  HitGeometry operator()(const HitSegment& s) const { return {HitSegment{moved(s.a, by), moved(s.b, by)}}; }
  HitGeometry operator()(const HitPolyline& l) const {
    return {HitPolyline{moved_points(l.points, by), l.closed, l.reach}};
  }
  HitGeometry operator()(const HitPolygon& g) const { return {HitPolygon{moved_points(g.vertices, by)}}; }
  HitGeometry operator()(const HitOutsidePolygon& o) const {
    return {HitOutsidePolygon{moved_rect(o.within, by), moved_points(o.polygon, by)}};
  }
  HitGeometry operator()(const HitExcluding& e) const {
    HitExcluding out;
    if (e.shape) out.shape = std::make_unique<HitGeometry>(std::visit(*this, e.shape->shape));
    out.holes.reserve(e.holes.size());
    for (const HitCircle& h : e.holes) out.holes.push_back({moved(h.center, by), h.radius});
    return {std::move(out)};
  }
};

struct SenseName {
  Sense bits;
  const char* name;
};

constexpr SenseName kSenseNames[] = {
    {kSenseHover, "HOVER"},
    {kSenseClick, "CLICK"},
    {kSenseDrag, "DRAG"},
    {kSenseFocus, "FOCUS"},
    {kSenseWheel, "WHEEL"},
    {kSenseKeepFocus, "KEEP_FOCUS"},
    {kSenseTakeFocus, "TAKE_FOCUS"},
    {kSenseWheelX, "WHEEL_X"},
    {kSenseMiddleClick, "MIDDLE_CLICK"},
    {kSenseWheelY, "WHEEL_Y"},
    {kSenseWheelZoom, "WHEEL_ZOOM"},
    {kSenseContextClick, "CONTEXT_CLICK"},
    {kSenseSurface, "SURFACE"},
    {kSensePicksItem, "PICKS_ITEM"},
    {kSenseSetsOnPress, "SETS_ON_PRESS"},
    {kSenseWheelZoomsView, "WHEEL_ZOOMS_VIEW"},
    {kSenseFollowsInSlop, "FOLLOWS_IN_SLOP"},
    {kSensePassesDrag, "PASSES_DRAG"},
};

}  // namespace

bool hit_shape_contains(const HitGeometry& geometry, Vec2 point, float min_across) {
  // hypot() of a NaN and an infinity is infinite, which an infinite radius would accept.
  if (std::isnan(point.x) || std::isnan(point.y)) return false;
  return std::visit(Contains{point, min_across, 0.5F * min_across}, geometry.shape);
}

Rect hit_shape_bounds(const HitGeometry& geometry) {
  const HitGeometry* g = &geometry;
  while (const auto* e = std::get_if<HitExcluding>(&g->shape)) {
    if (!e->shape) return vertex_bounds({});
    g = e->shape.get();
  }
  return std::visit(Bounds{}, g->shape);
}

HitGeometry hit_shape_translate(const HitGeometry& geometry, Vec2 offset) {
  return std::visit(Translate{offset}, geometry.shape);
}

std::string sense_flags_text(Sense sense) {
  std::string out;
  Sense rest = sense;
  for (const SenseName& flag : kSenseNames) {
    if ((sense & flag.bits) == flag.bits && (rest & flag.bits) != 0) {
      if (!out.empty()) out += " | ";
      out += flag.name;
      rest &= ~flag.bits;
    }
  }
  if (rest != 0) {
    if (!out.empty()) out += " | ";
    out += fmt::format("0x{:x}", rest);
  }
  return out;
}

}  // namespace tessaphon::behavior
