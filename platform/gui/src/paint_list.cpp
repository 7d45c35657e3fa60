#include "tessaphon/gui/paint_list.hpp"

#include <algorithm>

namespace tessaphon::gui {

ShapeIdx PaintList::add(Rect clip, Shape shape) {
  shapes_.push_back({clip, std::move(shape)});
  return {shapes_.size() - 1};
}

bool PaintList::set(ShapeIdx idx, Rect clip, Shape shape) {
  if (idx.value >= shapes_.size()) return false;
  shapes_[idx.value] = {clip, std::move(shape)};
  return true;
}

void PaintList::extend(Rect clip, std::vector<Shape> shapes) {
  shapes_.reserve(shapes_.size() + shapes.size());
  for (auto& s : shapes) shapes_.push_back({clip, std::move(s)});
}

bool PaintList::erase(std::size_t first, std::size_t end) {
  if (first > end || end > shapes_.size()) return false;
  for (std::size_t i = first; i < end; ++i) shapes_[i].shape = shape::Empty{};
  return true;
}

}  // namespace tessaphon::gui
