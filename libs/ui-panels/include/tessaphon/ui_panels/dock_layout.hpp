#pragma once
// Where each node of a dock tree, each column of a side dock and each group of a column is drawn:
// a split shares its rectangle by its size with a divider between the two children, columns
// share their dock's width in proportion to their widths, groups share their column's height in
// proportion to their heights, minimized groups keeping their header only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tessaphon/behavior/dock/layout.hpp"

namespace tessaphon::ui_panels {

namespace bd = behavior::dock;

struct DockTreeStyle {
  float divider = 0;  // the gap between the two children of a split
};

// The column and group sizes a dock area uses where a record leaves them open.
struct DockColumnSettings {
  float default_width = 200;
  float iconic_width = 32;
  float default_group_height = 100;
  float header_height = 24;  // what a minimized group keeps
};

// One node of the tree as laid out; `node` points into the tree that was laid out.
template <class P>
struct LaidOutDockNode {
  bd::TreePath path;
  const bd::Node<P>* node = nullptr;
  bd::Rect rect;
};

namespace layout_detail {

// A length that is not a finite non-negative number counts as 0.
inline float usable(float v) { return std::isfinite(v) && v > 0 ? v : 0.0F; }

// Cuts `total` into two parts by a split's size, leaving `gap` between them.
inline std::pair<float, float> split_lengths(const bd::SplitSize& size, float total, float gap) {
  const float room = std::max(usable(total) - usable(gap), 0.0F);
  float first = 0;
  switch (size.kind) {
    case bd::SplitSize::Kind::Ratio: first = room * std::clamp(usable(size.value), 0.0F, 1.0F); break;
    case bd::SplitSize::Kind::FixedFirst: first = std::min(usable(size.value), room); break;
    case bd::SplitSize::Kind::FixedSecond: first = room - std::min(usable(size.value), room); break;
  }
  return {first, room - first};
}

// Shares `total` in proportion to `weights`; all weights 0 share it evenly.
inline std::vector<float> shares(std::span<const float> weights, float total) {
  if (weights.empty()) return {};
  float sum = 0;
  for (float w : weights) sum += usable(w);
  std::vector<float> out;
  for (float w : weights)
    out.push_back(sum > 0 ? usable(total) * usable(w) / sum : usable(total) / static_cast<float>(weights.size()));
  return out;
}

}  // namespace layout_detail

// Every node of the tree in layout order (a split before its first child, the first child's
// subtree before the second's), with its path and rectangle. Right to left, the first child of a
// horizontal split takes the right-hand side.
template <class P>
std::vector<LaidOutDockNode<P>> layout_dock_tree(const bd::Node<P>& root, bd::Rect area, const DockTreeStyle& style,
                                                 bool right_to_left) {
  std::vector<LaidOutDockNode<P>> out;
  std::vector<LaidOutDockNode<P>> pending{{{}, &root, area}};
  while (!pending.empty() && out.size() < bd::kMaxVisits) {
    LaidOutDockNode<P> item = std::move(pending.back());
    pending.pop_back();
    const auto* split = std::get_if<bd::Split<P>>(&item.node->value);
    if (split != nullptr && item.path.size() < bd::kMaxDepth) {
      const bd::Rect r = item.rect;
      const bool x = split->axis == bd::Axis::X;
      const auto [a, b] = layout_detail::split_lengths(split->size, x ? r.max_x - r.min_x : r.max_y - r.min_y,
                                                       style.divider);
      bd::Rect first = r;
      bd::Rect second = r;
      if (!x) {
        first.max_y = r.min_y + a;
        second.min_y = r.max_y - b;
      } else if (!right_to_left) {
        first.max_x = r.min_x + a;
        second.min_x = r.max_x - b;
      } else {
        first.min_x = r.max_x - a;
        second.max_x = r.min_x + b;
      }
      bd::TreePath first_path = item.path;
      first_path.push_back(0);
      bd::TreePath second_path = item.path;
      second_path.push_back(1);
      pending.push_back({std::move(second_path), &*split->second, second});
      pending.push_back({std::move(first_path), &*split->first, first});
    }
    out.push_back(std::move(item));
  }
  return out;
}

// The rectangle of each column of a side dock laid out in the dock's rectangle, in column order
// from left to right.
template <class P>
std::vector<bd::Rect> layout_dock_column(std::span<const bd::Column<P>> columns, const DockColumnSettings& settings,
                                         bd::Rect dock) {
  std::vector<float> weights;
  for (const auto& c : columns)
    weights.push_back(c.iconic ? c.iconic_width.value_or(settings.iconic_width) : c.width.value_or(settings.default_width));
  std::vector<bd::Rect> out;
  float x = dock.min_x;
  for (float w : layout_detail::shares(weights, dock.max_x - dock.min_x)) {
    out.push_back({x, dock.min_y, x + w, dock.max_y});
    x += w;
  }
  return out;
}

// The rectangle of each group of a column, top to bottom: minimized groups keep their header,
// the others share the rest by their heights.
template <class P>
std::vector<bd::Rect> layout_dock_groups(const bd::Column<P>& column, const DockColumnSettings& settings,
                                         bd::Rect rect) {
  const float header = layout_detail::usable(settings.header_height);
  float room = layout_detail::usable(rect.max_y - rect.min_y);
  std::vector<float> open_weights;
  for (const auto& g : column.groups) {
    if (g.minimized)
      room = std::max(room - header, 0.0F);
    else
      open_weights.push_back(g.height.value_or(settings.default_group_height));
  }
  const std::vector<float> open = layout_detail::shares(open_weights, room);
  std::vector<bd::Rect> out;
  float y = rect.min_y;
  std::size_t next = 0;
  for (const auto& g : column.groups) {
    const float h = g.minimized ? header : open[next++];
    out.push_back({rect.min_x, y, rect.max_x, y + h});
    y += h;
  }
  return out;
}

}  // namespace tessaphon::ui_panels
