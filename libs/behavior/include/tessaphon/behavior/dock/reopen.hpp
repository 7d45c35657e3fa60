#pragma once
// Putting a hidden panel back at its remembered place.
#include <optional>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/edit.hpp"

namespace tessaphon::behavior::dock {

// One group holding the panel, with the group and column state remembered for it.
template <class P>
CarriedColumn<P> single_panel_column(const P& panel, const std::optional<GroupLocation>& group) {
  Group<P> g{{panel}, 0, false, std::nullopt, std::nullopt, std::nullopt};
  Column<P> column;
  if (group) {
    g.minimized = group->minimized;
    g.height = group->height;
    g.flyout_width = group->flyout_width;
    g.flyout_offset = group->flyout_offset;
    if (group->column) {
      column.width = group->column->width;
      column.iconic_width = group->column->iconic_width;
      column.steps = group->column->steps;
      column.iconic = group->column->iconic;
    }
  }
  column.groups.push_back(std::move(g));
  return CarriedColumn<P>{std::nullopt, std::move(column)};
}

namespace detail {
template <class P>
bool location_numbers_ok(const Location<P>& loc) {
  if (loc.size && !split_size_ok(*loc.size)) return false;
  if (loc.stack && loc.stack->height && !non_negative_size(*loc.stack->height)) return false;
  if (loc.group) {
    const auto& g = *loc.group;
    if ((g.height && !non_negative_size(*g.height)) || (g.flyout_width && !positive_size(*g.flyout_width)) ||
        (g.flyout_offset && !offset_ok(*g.flyout_offset)))
      return false;
    if (g.column) {
      const auto& c = *g.column;
      if ((c.width && !positive_size(*c.width)) || (c.iconic_width && !positive_size(*c.iconic_width)) ||
          (c.steps && *c.steps == 0))
        return false;
    }
  }
  return !loc.floating || frame_ok(*loc.floating);
}

template <class P>
DockResult restore_by_anchor(Saved<P>& w, const P& panel, const Location<P>& loc) {
  const PanelTest<P> never = never_policy<P>;
  const P& anchor = *loc.anchor;
  if (!layout_contains_panel(w, anchor)) return failed(DockError::MissingDestination);
  if (std::holds_alternative<GroupPlacement>(loc.placement) || std::holds_alternative<ColumnPlacement>(loc.placement))
    return place_carried(w, single_panel_column(panel, loc.group), Target<P>{target::At<P>{anchor, loc.placement}}, never);
  DockPlacement<P> placement = loc.placement;
  if (const auto* sp = std::get_if<SplitPlacement>(&placement); sp && sp->zone != DockSide::Center && !loc.sibling.empty()) {
    if (loc.sibling.size() > kMaxListLength) return failed(DockError::LimitExceeded);
    const PanelSet<P> set(loc.sibling.begin(), loc.sibling.end());
    if (set.size() < loc.sibling.size() || !set.contains(anchor)) return failed(DockError::UnsupportedPlacement);
    if (w.root && split_beside_siblings(*w.root, panel, set, sp->zone, loc.size.value_or(SplitSize::ratio(0.5F))))
      return {};
  }
  if (auto* tab = std::get_if<TabPlacement<P>>(&placement); tab && tab->before) {
    if (!same_group(w, *tab->before, anchor)) tab->before.reset();
  }
  if (auto r = apply_dock_action(w, Action<P>{edit::OpenAt<P>{panel, anchor, placement}}, never); !r) return r;
  if (loc.size && w.root) set_split_size_above(*w.root, panel, *loc.size);
  return {};
}
}  // namespace detail

// Places one panel into the layout at a remembered location; the layout changes only when the
// result is valid.
template <class P>
DockResult restore_panel_at(Saved<P>& layout, const P& panel, const Location<P>& loc) {
  using detail::failed;
  if (auto r = validate_layout(layout); !r) return r;
  if (layout_contains_panel(layout, panel)) return failed(DockError::DuplicatePanel);
  if (!detail::location_numbers_ok(loc)) return failed(DockError::InvalidGeometry);
  Saved<P> w = layout;
  const PanelTest<P> never = never_policy<P>;
  DockResult placed;
  if (loc.floating && !(loc.anchor && panel_is_floating(w.floating, *loc.anchor))) {
    placed = place_carried(w, single_panel_column(panel, loc.group),
                           Target<P>{target::Float{*loc.floating, std::nullopt}}, never);
  } else if (loc.anchor) {
    placed = detail::restore_by_anchor(w, panel, loc);
  } else if (loc.group && loc.group->column && loc.group->column->side) {
    const DockEdge side = *loc.group->column->side;
    if (const auto path = find_dock_path(w, side)) {
      Node<P>* node = node_at(*w.root, *path);
      auto* dock = node == nullptr ? nullptr : std::get_if<Dock<P>>(&node->value);
      if (dock == nullptr) return failed(DockError::MissingDestination);
      dock->columns.insert(dock->columns.begin(), std::move(single_panel_column(panel, loc.group).column));
    } else {
      placed = place_carried(w, single_panel_column(panel, loc.group), Target<P>{target::NewDock{side}}, never);
    }
  } else if (!w.root) {
    w.root = tabs_node<P>({panel});
  } else {
    return failed(DockError::MissingDestination);
  }
  if (!placed) return placed;
  if (loc.stack && w.root) {
    tabs_to_stack(*w.root, panel);
    if (StackEntry<P>* e = find_stack_entry(*w.root, panel)) {
      e->open = loc.stack->open;
      e->height = loc.stack->height;
    }
  }
  if (auto r = validate_layout(w); !r) return r;
  layout = std::move(w);
  return {};
}

namespace detail {
// The placement of anchor A once it is to come back beside P, mirrored from P's own; none when
// the relation cannot be turned round.
template <class P>
std::optional<std::pair<DockPlacement<P>, std::optional<SplitSize>>> mirrored(const Location<P>& p_loc, const P& p,
                                                                             const Location<P>& a_loc) {
  using Out = std::pair<DockPlacement<P>, std::optional<SplitSize>>;
  const auto opposite = [](DockSide z) {
    switch (z) {
      case DockSide::Start: return DockSide::End;
      case DockSide::End: return DockSide::Start;
      case DockSide::Top: return DockSide::Bottom;
      case DockSide::Bottom: return DockSide::Top;
      case DockSide::Center: return DockSide::Center;
    }
    return z;
  };
  return std::visit(
      [&](const auto& pl) -> std::optional<Out> {
        using T = std::decay_t<decltype(pl)>;
        if constexpr (std::is_same_v<T, TabPlacement<P>>) {
          if (pl.before == p_loc.anchor) {
            const auto* own = std::get_if<TabPlacement<P>>(&a_loc.placement);
            return Out{TabPlacement<P>{own ? own->before : std::nullopt}, std::nullopt};
          }
          return Out{TabPlacement<P>{p}, std::nullopt};
        } else if constexpr (std::is_same_v<T, SplitPlacement>) {
          if (pl.zone == DockSide::Center) return Out{TabPlacement<P>{p}, std::nullopt};
          return Out{SplitPlacement{opposite(pl.zone)}, p_loc.size};
        } else if constexpr (std::is_same_v<T, SplitSizedPlacement>) {
          if (pl.zone == DockSide::Center) return std::nullopt;
          return Out{SplitPlacement{opposite(pl.zone)}, p_loc.size};
        } else if constexpr (std::is_same_v<T, GroupPlacement>) {
          return Out{GroupPlacement{!pl.below, std::nullopt}, std::nullopt};
        } else if constexpr (std::is_same_v<T, ColumnPlacement>) {
          return Out{ColumnPlacement{!pl.after}, std::nullopt};
        } else {
          return std::nullopt;
        }
      },
      p_loc.placement);
}
}  // namespace detail

// Re-opens a hidden panel from its pair, following the chain of hidden anchors; the pairs of
// the anchors passed are rewritten to come back beside the panel. The panel's own pair stays.
template <class P>
DockResult reopen_hidden_panel(std::vector<LocatedPanel<P>>& hidden, Saved<P>& layout, const P& panel) {
  using detail::failed;
  const LocatedPanel<P>* own = find_pair(hidden, panel);
  if (own == nullptr) return failed(DockError::MissingDestination);
  std::vector<LocatedPanel<P>> chain{*own};
  while (chain.back().second.anchor) {
    const P& next = *chain.back().second.anchor;
    if (std::any_of(chain.begin(), chain.end(), [&](const auto& e) { return e.first == next; })) break;
    const LocatedPanel<P>* pair = find_pair(hidden, next);
    if (pair == nullptr || chain.size() >= kMaxListLength) break;
    chain.push_back(*pair);
  }
  const std::optional<GroupLocation> override_group = chain.front().second.group;
  std::optional<std::size_t> used;
  for (std::size_t i = chain.size(); i-- > 0;) {
    Location<P> attempt = chain[i].second;
    if (override_group) attempt.group = override_group;
    const DockResult r = restore_panel_at(layout, panel, attempt);
    if (r) {
      used = i;
      break;
    }
    if (r.error() != DockError::MissingDestination) return r;
  }
  if (!used) return failed(DockError::MissingDestination);
  for (std::size_t i = 0; i < *used; ++i) {
    const auto& [p, p_loc] = chain[i];
    LocatedPanel<P>* a_pair = find_pair(hidden, chain[i + 1].first);
    if (a_pair == nullptr) continue;
    const auto turned = detail::mirrored(p_loc, p, chain[i + 1].second);
    if (!turned) break;
    Location<P>& a = a_pair->second;
    a.anchor = p;
    a.sibling.clear();
    a.floating.reset();
    a.placement = turned->first;
    a.size = turned->second;
  }
  return {};
}

}  // namespace tessaphon::behavior::dock
