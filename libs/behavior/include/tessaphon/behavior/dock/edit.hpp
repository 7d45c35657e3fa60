#pragma once
// Carrying out one dock edit on a layout. The edit may leave the layout half-changed when it
// fails, so callers apply it to a copy (see transaction.hpp).
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/place.hpp"
#include "tessaphon/behavior/window_placement.hpp"

namespace tessaphon::behavior::dock {

template <class P>
using PanelsResult = std::expected<std::vector<P>, DockError>;

// The panels of the group, column or window that holds a panel.
template <class P>
PanelsResult<P> panels_of_unit(const Saved<P>& layout, const P& panel, Unit unit) {
  using R = PanelsResult<P>;
  const auto loc = find_panel_location(layout, panel);
  if (!loc) return R(std::unexpect, DockError::MissingPanel);
  const auto all_of_column = [](const Column<P>& c) {
    std::vector<P> out;
    for (const auto& g : c.groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
    return out;
  };
  if (unit == Unit::Group) {
    if (const auto* n = std::get_if<InNode>(&*loc)) {
      const Node<P>* node = node_at(*layout.root, n->path);
      if (node == nullptr) return R(std::unexpect, DockError::MissingPanel);
      if (const auto* t = std::get_if<Tabs<P>>(&node->value)) return t->panels;
      if (std::holds_alternative<Stack<P>>(node->value)) return std::vector<P>{panel};
      return R(std::unexpect, DockError::MissingPanel);
    }
    const Group<P>* g = group_at(layout, *loc);
    if (g == nullptr) return R(std::unexpect, DockError::MissingPanel);
    return g->panels;
  }
  if (std::holds_alternative<InNode>(*loc)) return R(std::unexpect, DockError::UnsupportedPlacement);
  if (unit == Unit::Window && !std::holds_alternative<InWindow>(*loc))
    return R(std::unexpect, DockError::UnsupportedPlacement);
  const Column<P>* column = column_at_location(layout, *loc);
  if (column == nullptr) return R(std::unexpect, DockError::MissingPanel);
  return all_of_column(*column);
}

// The panels an edit takes out of the layout.
template <class P>
PanelsResult<P> panels_closed_by(const Saved<P>& layout, const Action<P>& action) {
  if (const auto* a = std::get_if<edit::Close<P>>(&action)) return std::vector<P>{a->panel};
  if (const auto* a = std::get_if<edit::CloseGroup<P>>(&action)) return panels_of_unit(layout, a->panel, Unit::Group);
  if (const auto* a = std::get_if<edit::CloseWindow<P>>(&action)) return panels_of_unit(layout, a->panel, Unit::Window);
  if (const auto* a = std::get_if<edit::CloseOthers<P>>(&action)) {
    auto panels = panels_of_unit(layout, a->panel, Unit::Group);
    if (panels) std::erase(*panels, a->panel);
    return panels;
  }
  return std::vector<P>{};
}

// The location that would put a placed panel back where it is now.
template <class P>
std::expected<Location<P>, DockError> location_of_panel(const Saved<P>& layout, const P& panel) {
  using R = std::expected<Location<P>, DockError>;
  if (auto v = validate_layout(layout); !v) return R(std::unexpect, v.error());
  const auto loc = find_panel_location(layout, panel);
  if (!loc) return R(std::unexpect, DockError::MissingPanel);
  if (std::holds_alternative<InNode>(*loc)) {
    auto found = locate_in_tree(*layout.root, panel);
    if (!found) return R(std::unexpect, DockError::MissingPanel);
    return *found;
  }
  const Column<P>* column = column_at_location(layout, *loc);
  const Group<P>* group = group_at(layout, *loc);
  if (column == nullptr || group == nullptr) return R(std::unexpect, DockError::MissingPanel);
  Location<P> out;
  ColumnLocation col{std::nullopt, column->width, column->iconic, column->iconic_width, column->steps};
  std::uint64_t g_index = 0;
  if (const auto* w = std::get_if<InWindow>(&*loc)) {
    out.floating = layout.floating[w->window].rect;
    g_index = w->group;
  } else {
    const auto& c = std::get<InColumn>(*loc);
    col.side = dock_at(layout, c.path)->side;
    g_index = c.group;
  }
  out.group = GroupLocation{group->minimized, group->height, group->flyout_width, group->flyout_offset, col};
  // The anchor: another panel of the group, else a neighbouring group, else a neighbouring column.
  const auto& panels = group->panels;
  if (auto tab = detail::locate_in_list(panels, panel); tab && tab->anchor) {
    out.anchor = tab->anchor;
    out.placement = tab->placement;
    return out;
  }
  out.placement = TabPlacement<P>{};
  if (g_index + 1 < column->groups.size() && !column->groups[g_index + 1].panels.empty()) {
    out.anchor = column->groups[g_index + 1].panels.front();
    out.placement = GroupPlacement{false, std::nullopt};
  } else if (g_index > 0 && !column->groups[g_index - 1].panels.empty()) {
    out.anchor = column->groups[g_index - 1].panels.front();
    out.placement = GroupPlacement{true, std::nullopt};
  } else if (const auto* c = std::get_if<InColumn>(&*loc); c && column->groups.size() == 1) {
    const Dock<P>* dock = dock_at(layout, c->path);
    const auto first_of = [](const Column<P>& other) -> std::optional<P> {
      if (other.groups.empty() || other.groups.front().panels.empty()) return std::nullopt;
      return other.groups.front().panels.front();
    };
    std::optional<P> next;
    std::optional<P> prev;
    if (c->column + 1 < dock->columns.size()) next = first_of(dock->columns[c->column + 1]);
    if (c->column > 0) prev = first_of(dock->columns[c->column - 1]);
    if (next) {
      out.anchor = next;
      out.placement = ColumnPlacement{false};
    } else if (prev) {
      out.anchor = prev;
      out.placement = ColumnPlacement{true};
    }
  }
  return out;
}

namespace detail {
template <class P>
struct GroupSlot {
  Group<P>* group = nullptr;
  Column<P>* column = nullptr;
  std::optional<std::size_t> window;
};

// The group and column of a placed panel in a dock column or floating window; MissingPanel
// when the panel is not placed.
template <class P>
std::expected<std::pair<PanelLocation, GroupSlot<P>>, DockError> slot_of(Saved<P>& layout, const P& panel) {
  const auto loc = find_panel_location(layout, panel);
  if (!loc) return std::unexpected(DockError::MissingPanel);
  GroupSlot<P> slot;
  slot.group = group_at(layout, *loc);
  slot.column = column_at_location(layout, *loc);
  if (const auto* w = std::get_if<InWindow>(&*loc)) slot.window = w->window;
  return std::pair{*loc, slot};
}

template <class P>
DockResult apply_move(Saved<P>& layout, const P& panel, const P& anchor, const DockPlacement<P>& placement,
                      const PanelTest<P>& pinned) {
  if (panel == anchor) return failed(DockError::UnsupportedPlacement);
  if (!layout_contains_panel(layout, anchor)) return failed(DockError::MissingDestination);
  if (const auto* tab = std::get_if<TabPlacement<P>>(&placement); tab && tab->before) {
    if (*tab->before == panel) {
      if (same_group(layout, panel, anchor)) return {};
      return failed(DockError::UnsupportedPlacement);
    }
    if (!same_group(layout, *tab->before, anchor)) return failed(DockError::MissingDestination);
  }
  Column<P> settings = column_settings_at(layout, find_panel_location(layout, panel));
  const auto entry = take_panel(layout, panel);
  if (!entry) return failed(DockError::MissingPanel);
  return place_single_panel(layout, *entry, std::move(settings), anchor, placement, pinned);
}
}  // namespace detail

template <class P>
DockResult apply_dock_action(Saved<P>& layout, const Action<P>& action, const PanelTest<P>& pinned);

namespace detail {
template <class P>
DockResult apply_unit_move(Saved<P>& layout, const P& panel, const Target<P>& to, Unit unit,
                           const PanelTest<P>& pinned) {
  if (const auto* at = std::get_if<target::At<P>>(&to)) {
    auto panels = panels_of_unit(layout, panel, unit);
    if (!panels) return failed(panels.error());
    if (contains(*panels, at->anchor)) return {};
  }
  auto piece = take_group(layout, panel, unit);
  if (!piece) return failed(piece.error());
  return place_carried(layout, std::move(*piece), to, pinned);
}

// Sets a field of the panel's group or column after the usual lookups.
template <class P, class F>
DockResult edit_group(Saved<P>& layout, const P& panel, F&& change) {
  auto slot = slot_of(layout, panel);
  if (!slot) return failed(slot.error());
  if (slot->second.group == nullptr) return failed(DockError::UnsupportedPlacement);
  change(*slot->second.group);
  return {};
}

template <class P, class F>
DockResult edit_column(Saved<P>& layout, const P& panel, F&& change) {
  auto slot = slot_of(layout, panel);
  if (!slot) return failed(slot.error());
  if (slot->second.column == nullptr) return failed(DockError::UnsupportedPlacement);
  change(*slot->second.column, slot->second.window);
  return {};
}
}  // namespace detail

// The group move a StepGroup stands for, or why it cannot be made.
template <class P>
std::expected<edit::MoveGroup<P>, DockError> step_group_move(const Saved<P>& layout, const P& panel, bool up,
                                                             const PanelTest<P>& refuses) {
  const auto loc = find_panel_location(layout, panel);
  if (!loc) return std::unexpected(DockError::MissingPanel);
  if (std::holds_alternative<InNode>(*loc)) return std::unexpected(DockError::UnsupportedPlacement);
  const Column<P>* column = column_at_location(layout, *loc);
  if (column == nullptr) return std::unexpected(DockError::MissingPanel);
  const std::uint64_t g = std::holds_alternative<InWindow>(*loc) ? std::get<InWindow>(*loc).group
                                                                  : std::get<InColumn>(*loc).group;
  if (up ? g == 0 : g + 1 >= column->groups.size()) return std::unexpected(DockError::MissingDestination);
  if (g >= column->groups.size()) return std::unexpected(DockError::MissingPanel);
  const auto& neighbour = column->groups[up ? g - 1 : g + 1];
  for (const auto* group : {&column->groups[g], &neighbour})
    for (const P& p : group->panels)
      if (refuses(p)) return std::unexpected(DockError::OperationNotAllowed);
  if (neighbour.panels.empty()) return std::unexpected(DockError::MissingDestination);
  return edit::MoveGroup<P>{panel, target::At<P>{neighbour.panels.front(), GroupPlacement{!up, std::nullopt}}};
}

// Carries out one edit on the layout (root, floating windows, next window id). `pinned` answers
// true for a panel that refuses; it is asked by group steps and by edge placements.
template <class P>
DockResult apply_dock_action(Saved<P>& layout, const Action<P>& action, const PanelTest<P>& pinned) {
  using detail::failed;
  return std::visit(
      [&](const auto& a) -> DockResult {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, edit::Move<P>>) {
          return detail::apply_move(layout, a.panel, a.anchor, a.placement, pinned);
        } else if constexpr (std::is_same_v<A, edit::Float<P>>) {
          std::optional<std::uint64_t> origin;
          auto it = layout.floating.cbegin();
          if (const auto* w = floating_window_with_panel<P>(it, layout.floating.cend(), a.panel)) {
            std::size_t count = 0;
            for (const auto& g : w->column.groups) count += g.panels.size();
            if (count == 1) origin = w->id;
          }
          Column<P> settings = column_settings_at(layout, find_panel_location(layout, a.panel));
          take_panel(layout, a.panel);
          auto piece = one_group_piece(a.panel, std::move(settings));
          piece.origin = origin;
          return place_carried(layout, std::move(piece), Target<P>{target::Float{a.rect, std::nullopt}}, pinned);
        } else if constexpr (std::is_same_v<A, edit::Close<P>>) {
          if (!take_panel(layout, a.panel)) return failed(DockError::MissingPanel);
          return {};
        } else if constexpr (std::is_same_v<A, edit::Activate<P>>) {
          auto slot = detail::slot_of(layout, a.panel);
          if (!slot) return failed(slot.error());
          if (Group<P>* g = slot->second.group) {
            g->active = static_cast<std::uint64_t>(std::find(g->panels.begin(), g->panels.end(), a.panel) -
                                                   g->panels.begin());
            g->minimized = false;
            return {};
          }
          if (layout.root && reveal_panel(*layout.root, a.panel)) return {};
          return failed(DockError::MissingPanel);
        } else if constexpr (std::is_same_v<A, edit::Open<P>>) {
          if (layout_contains_panel(layout, a.panel)) return apply_dock_action(layout, Action<P>{edit::Activate<P>{a.panel}}, pinned);
          if (a.anchor)
            return place_single_panel(layout, StackEntry<P>{a.panel, true, std::nullopt}, Column<P>{}, *a.anchor,
                                      DockPlacement<P>{TabPlacement<P>{}}, pinned);
          if (!layout.root) {
            layout.root = tabs_node<P>({a.panel});
            return {};
          }
          return failed(DockError::MissingDestination);
        } else if constexpr (std::is_same_v<A, edit::OpenAt<P>>) {
          if (layout_contains_panel(layout, a.panel))
            return detail::apply_move(layout, a.panel, a.anchor, a.placement, pinned);
          if (const auto* tab = std::get_if<TabPlacement<P>>(&a.placement); tab && tab->before)
            if (!same_group(layout, *tab->before, a.anchor)) return failed(DockError::MissingDestination);
          return place_single_panel(layout, StackEntry<P>{a.panel, true, std::nullopt}, Column<P>{}, a.anchor,
                                    a.placement, pinned);
        } else if constexpr (std::is_same_v<A, edit::MoveFloating<P>>) {
          if (!frame_ok(a.rect)) return failed(DockError::InvalidGeometry);
          for (auto& w : layout.floating)
            if (column_holds(w.column, a.panel)) {
              w.rect = a.rect;
              w.edge = a.edge;
              return {};
            }
          return failed(DockError::MissingPanel);
        } else if constexpr (std::is_same_v<A, edit::ResizeSplit<P>>) {
          if (a.path.size() > kMaxDepth - 1) return failed(DockError::LimitExceeded);
          if (!split_size_ok(a.size)) return failed(DockError::InvalidGeometry);
          if (!layout.root) return failed(DockError::MissingDestination);
          TreePath path(a.path.begin(), a.path.end());
          Node<P>* node = node_at(*layout.root, path);
          auto* split = node == nullptr ? nullptr : std::get_if<Split<P>>(&node->value);
          if (split == nullptr) return failed(DockError::MissingDestination);
          split->size = a.size;
          return {};
        } else if constexpr (std::is_same_v<A, edit::SetStackOpen<P>> || std::is_same_v<A, edit::ResizeStack<P>>) {
          if constexpr (std::is_same_v<A, edit::ResizeStack<P>>)
            if (a.height && !non_negative_size(*a.height)) return failed(DockError::InvalidGeometry);
          if (!layout.root) return failed(DockError::MissingPanel);
          StackEntry<P>* entry = find_stack_entry(*layout.root, a.panel);
          if (entry == nullptr) return failed(DockError::MissingPanel);
          if constexpr (std::is_same_v<A, edit::SetStackOpen<P>>) entry->open = a.open;
          else entry->height = a.height;
          return {};
        } else if constexpr (std::is_same_v<A, edit::MoveGroup<P>>) {
          return detail::apply_unit_move(layout, a.panel, a.to, Unit::Group, pinned);
        } else if constexpr (std::is_same_v<A, edit::MoveColumn<P>>) {
          return detail::apply_unit_move(layout, a.panel, a.to, Unit::Column, pinned);
        } else if constexpr (std::is_same_v<A, edit::MoveWindow<P>>) {
          return detail::apply_unit_move(layout, a.panel, a.to, Unit::Window, pinned);
        } else if constexpr (std::is_same_v<A, edit::StepGroup<P>>) {
          auto move = step_group_move(layout, a.panel, a.up, pinned);
          if (!move) return failed(move.error());
          return apply_dock_action(layout, Action<P>{std::move(*move)}, pinned);
        } else if constexpr (std::is_same_v<A, edit::CloseGroup<P>> || std::is_same_v<A, edit::CloseWindow<P>>) {
          auto piece = take_group(layout, a.panel,
                                  std::is_same_v<A, edit::CloseGroup<P>> ? Unit::Group : Unit::Window);
          if (!piece) return failed(piece.error());
          return {};
        } else if constexpr (std::is_same_v<A, edit::CloseOthers<P>>) {
          auto panels = panels_of_unit(layout, a.panel, Unit::Group);
          if (!panels) return failed(panels.error());
          for (const P& p : *panels)
            if (!(p == a.panel) && !take_panel(layout, p)) return failed(DockError::MissingPanel);
          return {};
        } else if constexpr (std::is_same_v<A, edit::SetMinimized<P>>) {
          auto slot = detail::slot_of(layout, a.panel);
          if (!slot) return failed(slot.error());
          if (slot->second.group != nullptr) {
            slot->second.group->minimized = a.minimized;
            return {};
          }
          if (StackEntry<P>* e = layout.root ? find_stack_entry(*layout.root, a.panel) : nullptr) {
            e->open = !a.minimized;
            return {};
          }
          return failed(DockError::UnsupportedPlacement);
        } else if constexpr (std::is_same_v<A, edit::SetIconic<P>>) {
          return detail::edit_column(layout, a.panel, [&](Column<P>& c, std::optional<std::size_t> window) {
            c.iconic = a.iconic;
            if (a.iconic && window) layout.floating[*window].edge.reset();
          });
        } else if constexpr (std::is_same_v<A, edit::ResizeColumn<P>>) {
          if (!positive_size(a.width)) return failed(DockError::InvalidGeometry);
          auto slot = detail::slot_of(layout, a.panel);
          if (!slot) return failed(slot.error());
          if (slot->second.column == nullptr) return failed(DockError::UnsupportedPlacement);
          if (slot->second.column->steps) return failed(DockError::UnsupportedPlacement);
          if (slot->second.window) {
            if (*slot->second.window >= layout.floating.size()) return failed(DockError::MissingPanel);
            Rect& r = layout.floating[*slot->second.window].rect;
            r.max_x = r.min_x + a.width;
          } else {
            slot->second.column->width = a.width;
          }
          return {};
        } else if constexpr (std::is_same_v<A, edit::SetColumnSteps<P>>) {
          if (a.steps == 0) return failed(DockError::InvalidGeometry);
          return detail::edit_column(layout, a.panel, [&](Column<P>& c, auto) { c.steps = a.steps; });
        } else if constexpr (std::is_same_v<A, edit::ResizeGroup<P>>) {
          if (a.height && !non_negative_size(*a.height)) return failed(DockError::InvalidGeometry);
          auto slot = detail::slot_of(layout, a.panel);
          if (!slot) return failed(slot.error());
          if (slot->second.group != nullptr) {
            slot->second.group->height = a.height;
            return {};
          }
          if (StackEntry<P>* e = layout.root ? find_stack_entry(*layout.root, a.panel) : nullptr) {
            e->height = a.height;
            return {};
          }
          return failed(DockError::UnsupportedPlacement);
        } else if constexpr (std::is_same_v<A, edit::ResizeFlyoutWidth<P>>) {
          if (a.width && !positive_size(*a.width)) return failed(DockError::InvalidGeometry);
          return detail::edit_group(layout, a.panel, [&](Group<P>& g) { g.flyout_width = a.width; });
        } else if constexpr (std::is_same_v<A, edit::MoveFlyoutTop<P>>) {
          if (a.offset && !offset_ok(*a.offset)) return failed(DockError::InvalidGeometry);
          return detail::edit_group(layout, a.panel, [&](Group<P>& g) { g.flyout_offset = a.offset; });
        } else if constexpr (std::is_same_v<A, edit::ResizeIconic<P>>) {
          if (a.width && !positive_size(*a.width)) return failed(DockError::InvalidGeometry);
          return detail::edit_column(layout, a.panel, [&](Column<P>& c, auto) { c.iconic_width = a.width; });
        } else if constexpr (std::is_same_v<A, edit::SetNative<P>>) {
          std::optional<window::Placement> placement;
          if (a.placement) {
            placement = sanitize_placement(*a.placement);
            if (!placement) return failed(DockError::InvalidGeometry);
          }
          for (auto& w : layout.floating)
            if (column_holds(w.column, a.panel)) {
              w.native = std::move(placement);
              return {};
            }
          return failed(DockError::UnsupportedPlacement);
        } else {
          static_assert(std::is_same_v<A, edit::MovePanel<P>>);
          if (const auto* at = std::get_if<target::At<P>>(&a.to))
            return detail::apply_move(layout, a.panel, at->anchor, at->placement, pinned);
          Column<P> settings = column_settings_at(layout, find_panel_location(layout, a.panel));
          if (!take_panel(layout, a.panel)) return failed(DockError::MissingPanel);
          return place_carried(layout, one_group_piece(a.panel, std::move(settings)), a.to, pinned);
        }
      },
      action);
}

}  // namespace tessaphon::behavior::dock
