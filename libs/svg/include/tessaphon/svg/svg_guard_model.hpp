#pragma once
// What the render guard knows of a drawing: groups with their transforms, layer bounds and
// effects, paths with pattern paints, and the shared definitions (clip paths, masks, patterns,
// filters) they refer to. Definitions live in the model's stable lists and are referred to by
// pointer, so one definition used many times is one object.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tessaphon::svg {

// Maps (x, y) to (a x + c y + e, b x + d y + f).
struct Transform {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Transform&, const Transform&) = default;
};

// `first` then `second`: the result applies `first` to what `second` has already mapped, i.e.
// a parent's transform followed by a child's.
Transform concat(const Transform& first, const Transform& second);
Transform scale_transform(float sx, float sy);
float scale_x(const Transform& t);
float scale_y(const Transform& t);

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The axis-aligned bounds of the mapped corners; nothing unless finite with positive size.
std::optional<Rect> map_rect(const Rect& rect, const Transform& transform);

struct GuardGroup;
struct GuardPattern;

enum class PrimitiveKind : std::uint8_t {
  Blend, Composite, DisplacementMap, DropShadow, GaussianBlur, Image, Tile, Morphology,
  ConvolveMatrix, Turbulence, Other,
};

struct GuardPrimitive {
  PrimitiveKind kind = PrimitiveKind::Other;
  float x = 0, y = 0;              // blur deviations or morphology radii
  std::uint32_t columns = 0, rows = 0;  // convolution matrix order
  std::uint32_t octaves = 0;       // turbulence
  bool from_source_graphic = false;  // tile input
  const GuardGroup* subtree = nullptr;  // image primitive referring to drawing
};

struct GuardFilter {
  Rect region;
  std::vector<GuardPrimitive> primitives;
};

struct GuardClipPath {
  const GuardClipPath* clip_path = nullptr;
  std::unique_ptr<GuardGroup> root;
};

struct GuardMask {
  const GuardMask* mask = nullptr;
  std::unique_ptr<GuardGroup> root;
};

struct GuardPattern {
  Transform transform;
  Rect tile;
  std::unique_ptr<GuardGroup> root;
};

struct GuardPath {
  bool visible = true;
  Transform absolute;
  const GuardPattern* fill = nullptr;
  const GuardPattern* stroke = nullptr;
};

// An embedded drawing; the loader never lets one through, but the walk bounds them all the same.
struct GuardImage {
  Transform absolute;
  const GuardGroup* embedded = nullptr;  // null for a raster image
};

struct GuardChild;

struct GuardGroup {
  Transform transform;  // relative to the parent
  Transform absolute;
  Rect layer_bounds;  // in the group's own coordinates
  float opacity = 1;
  bool isolate = false;
  bool normal_blend = true;
  bool is_text = false;  // a text's flattened group
  const GuardClipPath* clip_path = nullptr;
  const GuardMask* mask = nullptr;
  std::vector<const GuardFilter*> filters;
  std::vector<GuardChild> children;

  bool needs_layer() const {
    return isolate || opacity != 1.0f || clip_path != nullptr || mask != nullptr ||
           !filters.empty() || !normal_blend;
  }
};

struct GuardChild {
  std::unique_ptr<GuardGroup> group;  // exactly one of these is set
  std::optional<GuardPath> path;
  std::optional<GuardImage> image;
};

struct GuardModel {
  GuardGroup root;
  std::deque<GuardClipPath> clip_paths;
  std::deque<GuardMask> masks;
  std::deque<GuardPattern> patterns;
  std::deque<GuardFilter> filters;
  std::deque<GuardGroup> embedded;  // roots of embedded drawings
};

}  // namespace tessaphon::svg
