#pragma once
// The shapes the pointer is tested against, and the flag set that says which input a hit target
// takes. The point test and the bounds allocate nothing: they run for every hit target on every
// pointer move.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessaphon/behavior/geometry.hpp"

namespace tessaphon::behavior {

struct HitCircle {
  Vec2 center;
  float radius = 0;
};

// A line segment; never harder to hit than 4 units either side.
struct HitSegment {
  Vec2 a, b;
};

// A stroked path; `reach` is its own distance tolerance, `closed` adds the edge last -> first.
struct HitPolyline {
  std::vector<Vec2> points;
  bool closed = false;
  float reach = 0;
};

// A filled polygon under the even-odd rule.
struct HitPolygon {
  std::vector<Vec2> vertices;
};

// The part of `within` that the polygon does not cover.
struct HitOutsidePolygon {
  Rect within;
  std::vector<Vec2> polygon;
};

struct HitGeometry;

// The inner geometry minus circular holes; a point on a hole's rim is outside the shape.
struct HitExcluding {
  std::unique_ptr<HitGeometry> shape;
  std::vector<HitCircle> holes;
};

struct HitGeometry {
  std::variant<Rect, HitCircle, HitSegment, HitPolyline, HitPolygon, HitOutsidePolygon, HitExcluding> shape;
};

// Whether `point` hits the geometry. `min_across` is the smallest size across the target must
// present to the pointer: thin rectangles and polygons grow to it, circles, segments and
// polylines take half of it as their tolerance. NaN coordinates never hit.
bool hit_shape_contains(const HitGeometry& geometry, Vec2 point, float min_across);

// The bounding rectangle; holes never shrink it, NaN vertices are ignored, a polygon without
// vertices gives (+inf, +inf, -inf, -inf).
Rect hit_shape_bounds(const HitGeometry& geometry);

// An independent copy moved by `offset`; rectangles keep their exact size.
HitGeometry hit_shape_translate(const HitGeometry& geometry, Vec2 offset);

// Which input a hit target takes.
using Sense = std::uint32_t;
inline constexpr Sense kSenseHover = 0x1;
inline constexpr Sense kSenseClick = 0x2;
inline constexpr Sense kSenseDrag = 0x4;
inline constexpr Sense kSenseFocus = 0x8;
inline constexpr Sense kSenseWheel = 0x10;
inline constexpr Sense kSenseKeepFocus = 0x20;
inline constexpr Sense kSenseTakeFocus = 0x40;
inline constexpr Sense kSenseWheelX = 0x80;
inline constexpr Sense kSenseMiddleClick = 0x100;
inline constexpr Sense kSenseWheelY = 0x200;
inline constexpr Sense kSenseWheelZoom = 0x400;
inline constexpr Sense kSenseContextClick = 0x800;
inline constexpr Sense kSenseSurface = 0x1000;
inline constexpr Sense kSensePicksItem = 0x2000;
inline constexpr Sense kSenseSetsOnPress = 0x4000;
inline constexpr Sense kSenseWheelZoomsView = 0x8000;
inline constexpr Sense kSenseFollowsInSlop = 0x10000;
inline constexpr Sense kSensePassesDrag = 0x20000;

// How a hit target ranks against others at the same point: by `level`, then by `sub`.
struct HitPriority {
  std::uint8_t level = 1;
  std::uint8_t sub = 0;
  friend bool operator==(const HitPriority&, const HitPriority&) = default;
};

// The named part of a widget a hit target belongs to, with the instance number of a repeated part.
struct HitPart {
  std::string_view name;
  std::optional<std::uint64_t> index;
  friend bool operator==(const HitPart&, const HitPart&) = default;
};

namespace hit {

// One hit target as the UI runtime records it in a pass, for a widget of id type `Id`.
template <class Id>
struct Shape {
  HitGeometry shape;
  Sense sense = 0x1;
  Id owner{};
  std::optional<HitPart> part;
  HitPriority priority;
  std::uint32_t position = 0;
  bool local = false;  // the geometry is in the widget's own coordinates
  float min_across = 0;
  std::uint32_t stacking = 0;
  bool drag_to_root = false;
};

// Whether `point` hits the record's geometry at the record's `min_across`.
template <class Id>
bool contains(const Shape<Id>& record, Vec2 point) {
  return hit_shape_contains(record.shape, point, record.min_across);
}

// An independent copy of the record with its geometry moved by `offset`.
template <class Id>
Shape<Id> translated(const Shape<Id>& record, Vec2 offset) {
  return {hit_shape_translate(record.shape, offset), record.sense,     record.owner,      record.part,
          record.priority,                           record.position,  record.local,      record.min_across,
          record.stacking,                           record.drag_to_root};
}

}  // namespace hit

// "HOVER | CLICK", with unnamed bits as " | 0x40000"; empty for no flags.
std::string sense_flags_text(Sense sense);

}  // namespace tessaphon::behavior
