#pragma once
// The shapes of one layer in paint order, with slots that are reserved first and filled later,
// and the transform that moves a whole layer on screen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessaphon/gui/shape.hpp"
#include "tessaphon/gui/ui_records.hpp"

namespace tessaphon::gui {

struct ShapeIdx {
  std::size_t value = 0;
  friend bool operator==(const ShapeIdx&, const ShapeIdx&) = default;
};

// Scale, then move: a point p of the layer is drawn at p * scaling + translation.
struct LayerTransform {
  float scaling = 1.0f;
  Vec2 translation;
  Vec2 apply(Vec2 p) const { return {p.x * scaling + translation.x, p.y * scaling + translation.y}; }
  Rect apply(const Rect& r) const { return {apply(r.min), apply(r.max)}; }
  friend bool operator==(const LayerTransform&, const LayerTransform&) = default;
};

class PaintList {
 public:
  ShapeIdx add(Rect clip, Shape shape);
  // An empty shape holds the slot until `set` fills it.
  ShapeIdx reserve(Rect clip) { return add(clip, shape::Empty{}); }
  // False when the slot does not exist.
  bool set(ShapeIdx idx, Rect clip, Shape shape);
  void extend(Rect clip, std::vector<Shape> shapes);
  std::size_t size() const { return shapes_.size(); }
  // Puts an empty shape in each slot from `first` to `end` (excluded), so later slots keep their
  // indices; false when the range leaves the list (nothing is changed then).
  bool erase(std::size_t first, std::size_t end);
  void clear() { shapes_.clear(); }
  const std::vector<ClippedShape>& shapes() const { return shapes_; }

 private:
  std::vector<ClippedShape> shapes_;
};

// The shapes a component added to one layer in one pass: the range [first, end) of that layer's
// paint list in the pass numbered `stamp`.
struct PaintRange {
  std::size_t first = 0;
  std::size_t end = 0;
  std::uint64_t stamp = 0;
  LayerId layer;
  friend bool operator==(const PaintRange&, const PaintRange&) = default;
};

}  // namespace tessaphon::gui
