#pragma once
// Where a dock drag released over no dock target floats, and the frame to preview for it.
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "tessaphon/desktop_ui/docking/drop.hpp"
#include "tessaphon/ui_patterns/dock_area.hpp"

namespace tessaphon::desktop_ui::docking {

using Vec2 = std::array<float, 2>;

// A dock area's floating-window defaults.
template <class P>
struct FloatDefaults {
  std::vector<std::pair<P, Vec2>> remembered;  // the last floating size of panels that floated
  Vec2 area_min{};
  Vec2 area_max{};
  Vec2 default_size{};
  float title_height = 0;
};

namespace float_detail {
// Minimum and maximum that keep the other operand when one is NaN.
inline float min_of(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
inline float max_of(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// Keeps a rectangle of size `size` with top-left `at` inside the area; the top-left wins when
// the area is the smaller.
template <class P>
Vec2 clamp_into(const FloatDefaults<P>& d, Vec2 at, Vec2 size) {
  Vec2 out{};
  for (int i = 0; i < 2; ++i) out[i] = max_of(min_of(at[i], d.area_max[i] - size[i]), d.area_min[i]);
  return out;
}

template <class P>
Vec2 area_size(const FloatDefaults<P>& d) {
  return {d.area_max[0] - d.area_min[0], d.area_max[1] - d.area_min[1]};
}

template <class P>
Vec2 window_size(const DragSource<P>& source, const FloatDefaults<P>& d, const std::optional<Vec2>& extent) {
  Vec2 s = d.default_size;
  bool known = false;
  if (source.kind == DragKind::OnePanel)
    for (const auto& [p, size] : d.remembered)
      if (p == source.panel) {
        s = size;
        known = true;
        break;
      }
  if (!known && extent) {
    s = *extent;
    if (source.kind != DragKind::Window) s[1] = min_of(s[1] + d.title_height, d.default_size[1]);
  }
  const Vec2 area = area_size(d);
  return {min_of(s[0], area[0]), min_of(s[1], area[1])};
}

inline bd::Rect rect_at(Vec2 at, Vec2 size) { return {at[0], at[1], at[0] + size[0], at[1] + size[1]}; }
}  // namespace float_detail

template <class P>
struct FloatPlan {
  bd::Action<P> action;
  bd::Rect frame;
};

template <class P>
FloatPlan<P> float_rect_for_drag(const DragSource<P>& source, const FloatDefaults<P>& d, const std::optional<Vec2>& extent,
                                 const std::optional<Vec2>& group_extent, bool right_to_left, Vec2 pointer) {
  using namespace float_detail;
  const Vec2 s = window_size(source, d, extent);
  if (source.kind != DragKind::Window && group_extent) {
    const Vec2 area = area_size(d);
    const Vec2 b{min_of((*group_extent)[0], area[0]), min_of((*group_extent)[1] + d.title_height, area[1])};
    const Vec2 top_left = clamp_into(d, {pointer[0] - b[0] / 2, pointer[1] - d.title_height / 2}, b);
    const bd::Rect frame = rect_at(top_left, b);
    float x = frame.min_x;
    bd::DockEdge edge = right_to_left ? bd::DockEdge::End : bd::DockEdge::Start;
    if (area[0] > 0 && area[1] > 0) {
      const float centre = (frame.min_x + frame.max_x) / 2;
      const bool right_half = (d.area_max[0] - centre) < (centre - d.area_min[0]);
      if (right_half) x = frame.max_x - s[0];
      edge = right_half != right_to_left ? bd::DockEdge::End : bd::DockEdge::Start;
    } else {
      edge = right_to_left ? bd::DockEdge::End : bd::DockEdge::Start;
    }
    const bd::target::Float to{rect_at({x, frame.min_y}, s), edge};
    return {drag_edit(source, bd::Target<P>{to}), frame};
  }
  const bd::Rect window = rect_at(clamp_into(d, {pointer[0] - s[0] / 2, pointer[1] - d.title_height / 2}, s), s);
  if (source.kind == DragKind::OnePanel) return {bd::edit::Float<P>{source.panel, window}, window};
  return {drag_edit(source, bd::Target<P>{bd::target::Float{window, std::nullopt}}), window};
}

// The floating destination of a drag over no dock target in a dock area, or none when floating
// is refused or changes nothing.
template <class P, class Filter>
std::optional<FloatPlan<P>> float_drop(const ui_patterns::DockAreaContext<P, Filter, FloatDefaults<P>>& area,
                                       const DragSource<P>& source, const std::optional<Vec2>& extent,
                                       const std::optional<Vec2>& group_extent, const std::optional<Vec2>& press_point,
                                       Vec2 pointer) {
  if (area.workspace == nullptr || !area.rules) return std::nullopt;
  const bd::Workspace<P>& w = *area.workspace;
  const RulesFunction<P>& rules = area.rules;
  const std::optional<FloatDefaults<P>>& defaults = area.float_defaults;
  const bool right_to_left = area.right_to_left;
  using namespace float_detail;
  if (!defaults) return std::nullopt;
  const auto dragged = dragged_panels(w, source);
  for (const auto& window : w.layout.floating) {
    if (!bd::column_holds(window.column, source.panel)) continue;
    bool whole = true;
    for (const auto& g : window.column.groups)
      for (const P& p : g.panels) whole = whole && bd::contains(dragged, p);
    if (!whole) break;
    const Vec2 size{window.rect.max_x - window.rect.min_x, window.rect.max_y - window.rect.min_y};
    bd::Rect r;
    if (press_point) {
      const Vec2 at{window.rect.min_x + pointer[0] - (*press_point)[0], window.rect.min_y + pointer[1] - (*press_point)[1]};
      r = rect_at(clamp_into(*defaults, at, size), size);
    } else {
      const Vec2 s = window_size(source, *defaults, extent);
      r = rect_at(clamp_into(*defaults, {pointer[0] - s[0] / 2, pointer[1] - defaults->title_height / 2}, s), s);
    }
    const bd::Action<P> move{bd::edit::MoveFloating<P>{source.panel, r, std::nullopt}};
    bd::Workspace<P> scratch;
    scratch.layout = w.layout;
    const bd::Action<P> edits[] = {move};
    if (!bd::dock_transaction<P>(scratch, edits, false, rules) || !rules(source.panel).can_move) return std::nullopt;
    return FloatPlan<P>{move, r};
  }
  FloatPlan<P> plan = float_rect_for_drag(source, *defaults, extent, group_extent, right_to_left, pointer);
  if (!rules(source.panel).can_float || !preview_dock_edit(w, plan.action, rules)) return std::nullopt;
  return plan;
}

}  // namespace tessaphon::desktop_ui::docking
