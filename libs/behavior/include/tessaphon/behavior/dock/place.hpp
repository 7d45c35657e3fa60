#pragma once
// Putting a carried piece of layout at its destination, and taking a group, column or window out
// of a layout as such a piece.
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/action.hpp"
#include "tessaphon/behavior/dock/inner.hpp"

namespace tessaphon::behavior::dock {

namespace detail {
inline DockResult failed(DockError e) { return DockResult(std::unexpect, e); }
}  // namespace detail

// The four column settings of a place, as a column without groups. A floating window's width is
// its frame width; a tree place or no place gives none.
template <class P>
Column<P> column_settings_at(const Saved<P>& layout, const std::optional<PanelLocation>& at) {
  Column<P> settings;
  if (!at) return settings;
  const Column<P>* column = column_at_location(layout, *at);
  if (column == nullptr) return settings;
  settings.width = column->width;
  settings.iconic_width = column->iconic_width;
  settings.steps = column->steps;
  settings.iconic = column->iconic;
  if (const auto* w = std::get_if<InWindow>(&*at)) {
    const Rect& r = layout.floating[w->window].rect;
    settings.width = r.max_x - r.min_x;
  }
  return settings;
}

template <class P>
CarriedColumn<P> one_group_piece(const P& panel, Column<P> settings) {
  settings.groups = {Group<P>{{panel}, 0, false, std::nullopt, std::nullopt, std::nullopt}};
  return CarriedColumn<P>{std::nullopt, std::move(settings)};
}

// A piece's panels go into the container at `at`, at `index` (clamped) or at the end; only the
// panels travel.
template <class P>
DockResult insert_panels(Saved<P>& layout, const PanelLocation& at, std::optional<std::size_t> index,
                         const CarriedColumn<P>& piece) {
  std::vector<P> panels;
  for (const auto& g : piece.column.groups) panels.insert(panels.end(), g.panels.begin(), g.panels.end());
  std::uint64_t offset = 0;
  if (!piece.column.groups.empty() && !piece.column.groups.front().panels.empty())
    offset = std::min<std::uint64_t>(piece.column.groups.front().active,
                                     piece.column.groups.front().panels.size() - 1);
  if (const auto* n = std::get_if<InNode>(&at)) {
    Node<P>* node = layout.root ? node_at(*layout.root, n->path) : nullptr;
    if (node == nullptr) return detail::failed(DockError::MissingDestination);
    if (auto* t = std::get_if<Tabs<P>>(&node->value)) {
      splice_into_group(t->panels, t->active, index.value_or(t->panels.size()), std::move(panels), offset);
      return {};
    }
    if (auto* s = std::get_if<Stack<P>>(&node->value)) {
      const std::size_t i = std::min(index.value_or(s->entries.size()), s->entries.size());
      std::vector<StackEntry<P>> entries;
      for (const P& p : panels) entries.push_back(StackEntry<P>{p, true, std::nullopt});
      s->entries.insert(s->entries.begin() + static_cast<std::ptrdiff_t>(i), entries.begin(), entries.end());
      return {};
    }
    return detail::failed(DockError::MissingDestination);
  }
  Group<P>* group = group_at(layout, at);
  if (group == nullptr) return detail::failed(DockError::MissingDestination);
  splice_into_group(group->panels, group->active, index.value_or(group->panels.size()), std::move(panels), offset);
  return {};
}

template <class P>
std::optional<std::size_t> panel_index_at(const Saved<P>& layout, const PanelLocation& at, const P& panel) {
  const auto index_of = [&](const auto& list, auto get) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (get(list[i]) == panel) return i;
    return std::nullopt;
  };
  if (const auto* n = std::get_if<InNode>(&at)) {
    const Node<P>* node = layout.root ? node_at(*layout.root, n->path) : nullptr;
    if (node == nullptr) return std::nullopt;
    if (const auto* t = std::get_if<Tabs<P>>(&node->value)) return index_of(t->panels, [](const P& p) { return p; });
    if (const auto* s = std::get_if<Stack<P>>(&node->value))
      return index_of(s->entries, [](const StackEntry<P>& e) { return e.panel; });
    return std::nullopt;
  }
  const Group<P>* group = group_at(layout, at);
  if (group == nullptr) return std::nullopt;
  return index_of(group->panels, [](const P& p) { return p; });
}

// Replaces the node at `path` by a split of it and `fresh`, the side chosen by `zone`.
template <class P>
bool split_beside(Node<P>& root, const TreePath& path, Node<P> fresh, DockSide zone,
                  SplitSize size = SplitSize::ratio(0.5F)) {
  Node<P>* node = node_at(root, path);
  if (node == nullptr) return false;
  Node<P> old = std::move(*node);
  *node = zone_puts_new_first(zone) ? split_node(zone_axis(zone), size, std::move(fresh), std::move(old))
                                    : split_node(zone_axis(zone), size, std::move(old), std::move(fresh));
  return true;
}

template <class P>
bool split_beside_sized(Node<P>& root, const TreePath& path, Node<P> fresh, DockSide zone,
                        SplitSize size, SplitSize outer) {
  if (path.empty()) return false;
  const std::uint8_t away = zone_puts_new_first(zone) ? 1 : 0;
  const Axis axis = zone_axis(zone);
  const auto search = [&](bool same_side) -> std::optional<std::size_t> {
    for (std::size_t d = path.size(); d-- > 0;) {
      const Node<P>* node = node_at(root, TreePath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(d)));
      const auto* s = node == nullptr ? nullptr : std::get_if<Split<P>>(&node->value);
      if (s != nullptr && s->axis == axis && ((path[d] == away) == same_side)) return d;
    }
    return std::nullopt;
  };
  auto depth = search(true);
  if (!depth) depth = search(false);
  if (!depth || zone == DockSide::Center) return false;
  Node<P>* outer_node = node_at(root, TreePath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(*depth)));
  auto* o = outer_node == nullptr ? nullptr : std::get_if<Split<P>>(&outer_node->value);
  if (o == nullptr || std::holds_alternative<Dock<P>>(o->first->value) ||
      std::holds_alternative<Dock<P>>(o->second->value))
    return false;
  o->size = outer;
  if (!split_beside(root, path, std::move(fresh), zone)) return false;
  std::get<Split<P>>(node_at(root, path)->value).size = size;
  return true;
}

// Chooses a floating window id: the piece's origin, else the next free one.
template <class P>
std::uint64_t choose_window_id(Saved<P>& layout, const std::optional<std::uint64_t>& origin) {
  if (origin) return *origin;
  std::uint64_t candidate = std::max(layout.next_window_id, next_window_id_for(layout.floating));
  const auto taken = [&](std::uint64_t id) {
    return std::any_of(layout.floating.begin(), layout.floating.end(),
                       [&](const FloatingWindow<P>& w) { return w.id == id; });
  };
  if (taken(candidate)) {
    candidate = 0;
    while (taken(candidate)) ++candidate;
  }
  const std::uint64_t after = candidate == UINT64_MAX ? UINT64_MAX : candidate + 1;
  layout.next_window_id = std::max(layout.next_window_id, after);
  return candidate;
}

template <class P>
DockResult place_carried(Saved<P>& layout, CarriedColumn<P> piece, const Target<P>& to,
                         const PanelTest<P>& pinned) {
  using detail::failed;
  if (piece.column.groups.empty()) return failed(DockError::MissingPanel);
  for (const auto& g : piece.column.groups)
    if (g.panels.empty()) return failed(DockError::MissingPanel);

  if (const auto* fl = std::get_if<target::Float>(&to)) {
    if (!frame_ok(fl->rect)) return failed(DockError::InvalidGeometry);
    FloatingWindow<P> w;
    w.id = choose_window_id(layout, piece.origin);
    w.edge = piece.column.iconic ? fl->edge : std::nullopt;
    w.column = std::move(piece.column);
    w.column.width.reset();
    w.rect = fl->rect;
    layout.floating.push_back(std::move(w));
    return {};
  }
  if (const auto* nd = std::get_if<target::NewDock>(&to)) {
    if (const auto path = find_dock_path(layout, nd->side)) {
      Node<P>* node = node_at(*layout.root, *path);
      auto* dock = node == nullptr ? nullptr : std::get_if<Dock<P>>(&node->value);
      if (dock == nullptr) return failed(DockError::MissingDestination);
      if (!dock->columns.empty()) return failed(DockError::UnsupportedPlacement);
      dock->columns.push_back(std::move(piece.column));
      return {};
    }
    Node<P> dock{Dock<P>{nd->side, {std::move(piece.column)}}};
    if (!layout.root) {
      layout.root = std::move(dock);
    } else if (nd->side == DockEdge::Start) {
      layout.root = split_node(Axis::X, SplitSize::ratio(0.25F), std::move(dock), std::move(*layout.root));
    } else {
      layout.root = split_node(Axis::X, SplitSize::ratio(0.75F), std::move(*layout.root), std::move(dock));
    }
    return {};
  }

  const auto& at = std::get<target::At<P>>(to);
  const auto loc = find_panel_location(layout, at.anchor);
  if (!loc) return failed(DockError::MissingDestination);
  const auto merged_tabs = [&] { return Node<P>{merge_groups(std::move(piece.column.groups))}; };

  if (const auto* tab = std::get_if<TabPlacement<P>>(&at.placement)) {
    if (!tab->before) return insert_panels(layout, *loc, std::nullopt, piece);
    const auto before_loc = find_panel_location(layout, *tab->before);
    if (!before_loc || !(*before_loc == *loc)) return failed(DockError::MissingDestination);
    return insert_panels(layout, *loc, panel_index_at(layout, *loc, *tab->before), piece);
  }
  if (const auto* sp = std::get_if<SplitPlacement>(&at.placement)) {
    if (sp->zone == DockSide::Center) {
      const auto i = panel_index_at(layout, *loc, at.anchor);
      return insert_panels(layout, *loc, i ? std::optional<std::size_t>(*i + 1) : std::nullopt, piece);
    }
    const auto* n = std::get_if<InNode>(&*loc);
    if (n == nullptr) return failed(DockError::UnsupportedPlacement);
    if (!layout.root) return failed(DockError::MissingDestination);
    if (!split_beside(*layout.root, n->path, merged_tabs(), sp->zone)) return failed(DockError::MissingDestination);
    return {};
  }
  if (const auto* ss = std::get_if<SplitSizedPlacement>(&at.placement)) {
    const auto* n = std::get_if<InNode>(&*loc);
    if (n == nullptr) return failed(DockError::UnsupportedPlacement);
    if (!layout.root) return failed(DockError::MissingDestination);
    if (!split_beside_sized(*layout.root, n->path, merged_tabs(), ss->zone, ss->size, ss->outer))
      return failed(DockError::UnsupportedPlacement);
    return {};
  }
  if (const auto* gp = std::get_if<GroupPlacement>(&at.placement)) {
    if (gp->height) {
      if (!non_negative_size(*gp->height)) return failed(DockError::InvalidGeometry);
      for (auto& g : piece.column.groups) g.height = gp->height;
    }
    if (std::holds_alternative<InNode>(*loc)) return failed(DockError::UnsupportedPlacement);
    Column<P>* column = column_at_location(layout, *loc);
    if (column == nullptr) return failed(DockError::MissingDestination);
    const std::uint64_t g = std::holds_alternative<InWindow>(*loc) ? std::get<InWindow>(*loc).group
                                                                    : std::get<InColumn>(*loc).group;
    const std::size_t i = std::min<std::size_t>(g + (gp->below ? 1 : 0), column->groups.size());
    column->groups.insert(column->groups.begin() + static_cast<std::ptrdiff_t>(i),
                          std::make_move_iterator(piece.column.groups.begin()),
                          std::make_move_iterator(piece.column.groups.end()));
    return {};
  }
  if (const auto* cp = std::get_if<ColumnPlacement>(&at.placement)) {
    const auto* c = std::get_if<InColumn>(&*loc);
    if (c == nullptr) return failed(DockError::UnsupportedPlacement);
    if (!layout.root) return failed(DockError::MissingDestination);
    Node<P>* node = node_at(*layout.root, c->path);
    auto* dock = node == nullptr ? nullptr : std::get_if<Dock<P>>(&node->value);
    if (dock == nullptr) return failed(DockError::MissingDestination);
    if (!piece.column.width && c->column < dock->columns.size())
      piece.column.width = dock->columns[c->column].width;
    const std::size_t i = std::min<std::size_t>(c->column + (cp->after ? 1 : 0), dock->columns.size());
    dock->columns.insert(dock->columns.begin() + static_cast<std::ptrdiff_t>(i), std::move(piece.column));
    return {};
  }
  const auto& edge = std::get<EdgePlacement>(at.placement);
  if (edge.zone == DockSide::Center) return failed(DockError::UnsupportedPlacement);
  if (std::holds_alternative<InWindow>(*loc)) return failed(DockError::UnsupportedPlacement);
  const PanelTest<P> never = never_policy<P>;
  const TreePath path = region_path(layout, edge.zone, pinned(at.anchor) ? pinned : never);
  if (!layout.root) return failed(DockError::MissingDestination);
  Node<P>* node = node_at(*layout.root, path);
  if (node == nullptr) return failed(DockError::MissingDestination);
  if (std::holds_alternative<Dock<P>>(node->value)) return failed(DockError::UnsupportedPlacement);
  const bool first = zone_puts_new_first(edge.zone);
  Node<P> fresh = merged_tabs();
  Node<P> old = std::move(*node);
  *node = first ? split_node(zone_axis(edge.zone), SplitSize::ratio(0.25F), std::move(fresh), std::move(old))
                : split_node(zone_axis(edge.zone), SplitSize::ratio(0.75F), std::move(old), std::move(fresh));
  return {};
}

// A single panel beside an anchor; tree placements keep its stack attributes.
template <class P>
DockResult place_single_panel(Saved<P>& layout, const StackEntry<P>& entry, Column<P> settings,
                              const P& anchor, const DockPlacement<P>& placement,
                              const PanelTest<P>& pinned) {
  using detail::failed;
  const auto loc = find_panel_location(layout, anchor);
  if (!loc) return failed(DockError::MissingDestination);
  const auto* n = std::get_if<InNode>(&*loc);
  if (n == nullptr || std::holds_alternative<GroupPlacement>(placement) ||
      std::holds_alternative<ColumnPlacement>(placement) || std::holds_alternative<EdgePlacement>(placement)) {
    return place_carried(layout, one_group_piece(entry.panel, std::move(settings)),
                         Target<P>{target::At<P>{anchor, placement}}, pinned);
  }
  if (!layout.root) return failed(DockError::MissingDestination);
  if (const auto* tab = std::get_if<TabPlacement<P>>(&placement)) {
    if (!insert_beside_anchor(*layout.root, entry, anchor, true, tab->before))
      return failed(DockError::MissingDestination);
    return {};
  }
  if (const auto* sp = std::get_if<SplitPlacement>(&placement)) {
    if (sp->zone == DockSide::Center) {
      if (!insert_beside_anchor(*layout.root, entry, anchor, false, std::optional<P>{}))
        return failed(DockError::MissingDestination);
      return {};
    }
    if (!split_beside(*layout.root, n->path, tabs_node<P>({entry.panel}), sp->zone))
      return failed(DockError::MissingDestination);
    return {};
  }
  const auto& ss = std::get<SplitSizedPlacement>(placement);
  if (!split_beside_sized(*layout.root, n->path, tabs_node<P>({entry.panel}), ss.zone, ss.size, ss.outer))
    return failed(DockError::UnsupportedPlacement);
  return {};
}

// Cuts the node at `path` out of the tree; its parent split is replaced by the other child.
template <class P>
std::optional<Node<P>> detach_node(std::optional<Node<P>>& root, const TreePath& path) {
  if (!root) return std::nullopt;
  if (path.empty()) {
    std::optional<Node<P>> taken = std::move(root);
    root.reset();
    return taken;
  }
  Node<P>* parent = node_at(*root, TreePath(path.begin(), path.end() - 1));
  auto* split = parent == nullptr ? nullptr : std::get_if<Split<P>>(&parent->value);
  if (split == nullptr) return std::nullopt;
  Node<P> taken = std::move(path.back() == 0 ? *split->first : *split->second);
  Node<P> kept = std::move(path.back() == 0 ? *split->second : *split->first);
  *parent = std::move(kept);
  return taken;
}

enum class Unit : std::uint8_t { Group, Column, Window };

template <class P>
std::expected<CarriedColumn<P>, DockError> take_column(Saved<P>& layout, const P& panel) {
  using R = std::expected<CarriedColumn<P>, DockError>;
  const auto loc = find_panel_location(layout, panel);
  if (!loc || std::holds_alternative<InNode>(*loc)) return R(std::unexpect, DockError::UnsupportedPlacement);
  if (const auto* c = std::get_if<InColumn>(&*loc)) {
    Node<P>* node = node_at(*layout.root, c->path);
    auto* dock = node == nullptr ? nullptr : std::get_if<Dock<P>>(&node->value);
    if (dock == nullptr || c->column >= dock->columns.size()) return R(std::unexpect, DockError::MissingPanel);
    CarriedColumn<P> piece{std::nullopt, std::move(dock->columns[c->column])};
    dock->columns.erase(dock->columns.begin() + static_cast<std::ptrdiff_t>(c->column));
    if (dock->columns.empty()) detach_node(layout.root, c->path);
    return piece;
  }
  const auto& w = std::get<InWindow>(*loc);
  if (w.window >= layout.floating.size()) return R(std::unexpect, DockError::MissingPanel);
  FloatingWindow<P> window = std::move(layout.floating[w.window]);
  layout.floating.erase(layout.floating.begin() + static_cast<std::ptrdiff_t>(w.window));
  CarriedColumn<P> piece{window.id, std::move(window.column)};
  piece.column.width = window.rect.max_x - window.rect.min_x;
  return piece;
}

// Takes the unit holding a panel out of the layout, leaving no empty container behind.
template <class P>
std::expected<CarriedColumn<P>, DockError> take_group(Saved<P>& layout, const P& panel, Unit unit) {
  using R = std::expected<CarriedColumn<P>, DockError>;
  if (unit == Unit::Column) return take_column(layout, panel);
  const auto loc = find_panel_location(layout, panel);
  if (unit == Unit::Window) {
    if (!loc || !std::holds_alternative<InWindow>(*loc)) return R(std::unexpect, DockError::UnsupportedPlacement);
    return take_column(layout, panel);
  }
  if (!loc) return R(std::unexpect, DockError::MissingPanel);
  const auto entry_piece = [](const StackEntry<P>& e) {
    CarriedColumn<P> piece;
    piece.column.groups.push_back(Group<P>{{e.panel}, 0, !e.open, e.height, std::nullopt, std::nullopt});
    return piece;
  };
  if (const auto* n = std::get_if<InNode>(&*loc)) {
    Node<P>* node = node_at(*layout.root, n->path);
    if (auto* st = node == nullptr ? nullptr : std::get_if<Stack<P>>(&node->value); st && st->entries.size() >= 2) {
      for (auto it = st->entries.begin(); it != st->entries.end(); ++it)
        if (it->panel == panel) {
          auto piece = entry_piece(*it);
          st->entries.erase(it);
          return piece;
        }
    }
    auto detached = detach_node(layout.root, n->path);
    if (!detached) return R(std::unexpect, DockError::MissingPanel);
    if (auto* st = std::get_if<Stack<P>>(&detached->value); st && st->entries.size() == 1)
      return entry_piece(st->entries.front());
    if (auto* t = std::get_if<Tabs<P>>(&detached->value)) {
      CarriedColumn<P> piece;
      piece.column.groups.push_back(Group<P>{std::move(t->panels), t->active, false, std::nullopt, std::nullopt, std::nullopt});
      return piece;
    }
    return R(std::unexpect, DockError::MissingPanel);
  }
  Column<P> settings = column_settings_at(layout, loc);
  Column<P>* column = column_at_location(layout, *loc);
  const std::uint64_t g = std::holds_alternative<InWindow>(*loc) ? std::get<InWindow>(*loc).group
                                                                  : std::get<InColumn>(*loc).group;
  if (column == nullptr || g >= column->groups.size()) return R(std::unexpect, DockError::MissingPanel);
  Group<P> group = std::move(column->groups[g]);
  column->groups.erase(column->groups.begin() + static_cast<std::ptrdiff_t>(g));
  std::optional<std::uint64_t> origin;
  if (column->groups.empty()) {
    if (const auto* w = std::get_if<InWindow>(&*loc)) {
      origin = layout.floating[w->window].id;
      layout.floating.erase(layout.floating.begin() + static_cast<std::ptrdiff_t>(w->window));
    } else {
      const auto& c = std::get<InColumn>(*loc);
      auto& dock = std::get<Dock<P>>(node_at(*layout.root, c.path)->value);
      dock.columns.erase(dock.columns.begin() + static_cast<std::ptrdiff_t>(c.column));
      if (dock.columns.empty()) detach_node(layout.root, c.path);
    }
  }
  settings.groups = {std::move(group)};
  return CarriedColumn<P>{origin, std::move(settings)};
}

}  // namespace tessaphon::behavior::dock
