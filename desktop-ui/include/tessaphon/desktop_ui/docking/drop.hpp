#pragma once
// What a dock drag means where it is released: the edit a drop target stands for and the layout
// it would give, computed on copies while the pointer moves; and the floating destination when
// the pointer is over no dock target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/transaction.hpp"

namespace tessaphon::desktop_ui::docking {

namespace bd = behavior::dock;

enum class DragKind : std::uint8_t { OnePanel, Group, Window, Column };

template <class P>
struct DragSource {
  DragKind kind = DragKind::OnePanel;
  P panel{};
};

namespace drop {
template <class P> struct Tab { P anchor{}; std::uint64_t index = 0; };
template <class P> struct Group { P anchor{}; bd::DockSide side = bd::DockSide::Center; };
struct Edge { bd::DockSide side = bd::DockSide::End; };
template <class P> struct Seam { P before{}; P after{}; };
template <class P> struct Column { P anchor{}; bd::DockSide side = bd::DockSide::End; };
struct NewDock { bd::DockSide side = bd::DockSide::Start; };
struct Blocked {};
}  // namespace drop

// What lies under the pointer during a dock drag.
template <class P>
using DropTarget = std::variant<drop::Tab<P>, drop::Group<P>, drop::Edge, drop::Seam<P>, drop::Column<P>,
                                drop::NewDock, drop::Blocked>;

template <class P>
struct DropResolution {
  bd::Action<P> action;
  bd::Saved<P> preview;
};

// The dock area's rules function.
template <class P>
using RulesFunction = std::function<bd::PanelRules(const P&)>;

// The panels of the tab group holding a panel; the panel alone in a stack or when not found.
template <class P>
std::vector<P> tab_group_of(const bd::Workspace<P>& w, const P& panel) {
  const auto loc = bd::find_panel_location(w.layout, panel);
  if (loc) {
    if (const auto* n = std::get_if<bd::InNode>(&*loc)) {
      const bd::Node<P>* node = bd::node_at(*w.layout.root, n->path);
      if (const auto* t = node == nullptr ? nullptr : std::get_if<bd::Tabs<P>>(&node->value)) return t->panels;
    } else if (const bd::Group<P>* g = bd::group_at(w.layout, *loc)) {
      return g->panels;
    }
  }
  return {panel};
}

template <class P>
std::vector<P> dragged_panels(const bd::Workspace<P>& w, const DragSource<P>& source) {
  const auto column_panels = [](const bd::Column<P>& c) {
    std::vector<P> out;
    for (const auto& g : c.groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
    return out;
  };
  switch (source.kind) {
    case DragKind::OnePanel: return {source.panel};
    case DragKind::Group: return tab_group_of(w, source.panel);
    case DragKind::Window: {
      for (const auto& window : w.layout.floating)
        if (bd::column_holds(window.column, source.panel)) return column_panels(window.column);
      return tab_group_of(w, source.panel);
    }
    case DragKind::Column: {
      const auto loc = bd::find_panel_location(w.layout, source.panel);
      if (loc && !std::holds_alternative<bd::InNode>(*loc))
        if (const bd::Column<P>* c = bd::column_at_location(w.layout, *loc)) return column_panels(*c);
      return tab_group_of(w, source.panel);
    }
  }
  return {source.panel};
}

template <class P>
bool drop_hits_dragged(const bd::Workspace<P>& w, const DropTarget<P>& target, const DragSource<P>& source) {
  const auto dragged = dragged_panels(w, source);
  const auto group_hit = [&](const P& anchor) {
    const auto group = tab_group_of(w, anchor);
    return std::any_of(group.begin(), group.end(), [&](const P& p) { return bd::contains(dragged, p); });
  };
  if (const auto* t = std::get_if<drop::Tab<P>>(&target)) return group_hit(t->anchor);
  if (const auto* g = std::get_if<drop::Group<P>>(&target)) return group_hit(g->anchor);
  if (const auto* c = std::get_if<drop::Column<P>>(&target)) return group_hit(c->anchor);
  if (const auto* s = std::get_if<drop::Seam<P>>(&target)) return group_hit(s->before) || group_hit(s->after);
  return false;
}

// The placement a zone beside an anchor stands for: a split beside a tree panel or for the
// centre, a group above or below in a column, a column beside a dock column.
template <class P>
std::expected<bd::DockPlacement<P>, behavior::DockError> placement_for_zone(const bd::Workspace<P>& w, const P& anchor,
                                                                            bd::DockSide zone) {
  using behavior::DockError;
  const auto loc = bd::find_panel_location(w.layout, anchor);
  if (!loc) return std::unexpected(DockError::MissingDestination);
  if (zone == bd::DockSide::Center || std::holds_alternative<bd::InNode>(*loc)) return bd::SplitPlacement{zone};
  if (zone == bd::DockSide::Top || zone == bd::DockSide::Bottom)
    return bd::GroupPlacement{zone == bd::DockSide::Bottom, std::nullopt};
  if (const auto* c = std::get_if<bd::InColumn>(&*loc)) {
    const bd::Dock<P>* dock = bd::dock_at(w.layout, c->path);
    if (dock == nullptr) return std::unexpected(DockError::MissingDestination);
    // Columns count from the window edge inwards: "after" is the side away from the edge.
    const bool after = (dock->side == bd::DockEdge::Start) == (zone == bd::DockSide::End);
    return bd::ColumnPlacement{after};
  }
  return std::unexpected(DockError::UnsupportedPlacement);
}

// The edit that takes the dragged thing to a destination.
template <class P>
bd::Action<P> drag_edit(const DragSource<P>& source, std::type_identity_t<bd::Target<P>> to) {
  switch (source.kind) {
    case DragKind::OnePanel:
      if (const auto* at = std::get_if<bd::target::At<P>>(&to))
        return bd::edit::Move<P>{source.panel, at->anchor, at->placement};
      return bd::edit::MovePanel<P>{source.panel, std::move(to)};
    case DragKind::Group: return bd::edit::MoveGroup<P>{source.panel, std::move(to)};
    case DragKind::Window: return bd::edit::MoveWindow<P>{source.panel, std::move(to)};
    case DragKind::Column: return bd::edit::MoveColumn<P>{source.panel, std::move(to)};
  }
  return bd::edit::MovePanel<P>{source.panel, std::move(to)};
}

template <class P>
std::optional<bd::Action<P>> move_toward_anchor(const DragSource<P>& source, const RulesFunction<P>& rules, const P& anchor,
                                                const bd::DockPlacement<P>& placement) {
  if (!bd::placement_allowed(placement, rules(anchor))) return std::nullopt;
  return drag_edit(source, bd::target::At<P>{anchor, placement});
}

// Whether the route of an edge drop differs when pinned panels steer it.
template <class P>
bool edge_route_blocked(const bd::Workspace<P>& w, bd::DockSide zone, const RulesFunction<P>& rules) {
  const bd::PanelTest<P> pinned = [&](const P& p) { return bd::pinned(rules(p)); };
  const bd::PanelTest<P> never = bd::never_policy<P>;
  return bd::region_path(w.layout, zone, pinned) != bd::region_path(w.layout, zone, never);
}

template <class P>
std::optional<P> pick_edge_anchor(const bd::Workspace<P>& w, bool want_pinned, const RulesFunction<P>& rules,
                                  const std::vector<P>& dragged) {
  std::vector<P> kept;
  for (const P& p : bd::dock_workspace_panels(w.layout)) {
    if (bd::contains(dragged, p) || bd::panel_is_floating(w.layout.floating, p)) continue;
    kept.push_back(p);
  }
  if (kept.empty()) return std::nullopt;
  for (const P& p : kept)
    if (bd::pinned(rules(p)) == want_pinned) return p;
  return kept.front();
}

// The layout an edit would give, applied to a scratch copy under the area's rules without the
// lock; none when it fails or changes nothing.
template <class P>
std::optional<bd::Saved<P>> preview_dock_edit(const bd::Workspace<P>& w, const bd::Action<P>& action,
                                              const RulesFunction<P>& rules) {
  bd::Workspace<P> scratch;
  scratch.layout = w.layout;
  const bd::Action<P> edits[] = {action};
  if (!bd::dock_transaction<P>(scratch, edits, false, rules)) return std::nullopt;
  if (bd::dock_layout_eq(scratch.layout, w.layout)) return std::nullopt;
  return std::move(scratch.layout);
}

template <class P>
std::optional<DropResolution<P>> resolve_dock_drop(const bd::Workspace<P>& w, const DropTarget<P>& target,
                                                   const DragSource<P>& source, const RulesFunction<P>& rules) {
  if (!rules(source.panel).can_move) return std::nullopt;
  const auto dragged = dragged_panels(w, source);
  const auto is_dragged = [&](const P& p) { return bd::contains(dragged, p); };
  // An anchor that is not itself dragged: the given one, or the first undragged tab of its group.
  const auto replacement = [&](const P& anchor) -> std::optional<P> {
    if (!is_dragged(anchor)) return anchor;
    for (const P& p : tab_group_of(w, anchor))
      if (!is_dragged(p)) return p;
    return std::nullopt;
  };
  std::optional<bd::Action<P>> action;
  if (const auto* t = std::get_if<drop::Tab<P>>(&target)) {
    const auto anchor = replacement(t->anchor);
    if (!anchor) return std::nullopt;
    const auto group = tab_group_of(w, t->anchor);
    std::optional<P> before;
    for (std::size_t i = t->index; i < group.size(); ++i)
      if (!is_dragged(group[i])) {
        before = group[i];
        break;
      }
    const bd::PanelRules r = rules(*anchor);
    if (!r.can_tab || !r.can_group) return std::nullopt;
    action = drag_edit(source, bd::target::At<P>{*anchor, bd::TabPlacement<P>{before}});
  } else if (const auto* g = std::get_if<drop::Group<P>>(&target)) {
    if (g->side == bd::DockSide::Center) {
      const auto group = tab_group_of(w, g->anchor);
      if (std::any_of(group.begin(), group.end(), is_dragged)) return std::nullopt;
    }
    const auto anchor = replacement(g->anchor);
    if (!anchor) return std::nullopt;
    const auto placement = placement_for_zone(w, *anchor, g->side);
    if (!placement) return std::nullopt;
    action = move_toward_anchor(source, rules, *anchor, *placement);
  } else if (const auto* e = std::get_if<drop::Edge>(&target)) {
    if (e->side == bd::DockSide::Center) return std::nullopt;
    const auto anchor = pick_edge_anchor(w, edge_route_blocked(w, e->side, rules), rules, dragged);
    if (!anchor) return std::nullopt;
    action = drag_edit(source, bd::target::At<P>{*anchor, bd::EdgePlacement{e->side}});
  } else if (const auto* s = std::get_if<drop::Seam<P>>(&target)) {
    if (const auto above = replacement(s->before)) {
      if (!rules(*above).can_group) return std::nullopt;
      action = drag_edit(source, bd::target::At<P>{*above, bd::GroupPlacement{true, std::nullopt}});
    } else {
      const auto below = replacement(s->after);
      if (!below) return std::nullopt;
      action = move_toward_anchor(source, rules, *below, bd::DockPlacement<P>{bd::GroupPlacement{false, std::nullopt}});
    }
  } else if (const auto* c = std::get_if<drop::Column<P>>(&target)) {
    const auto anchor = replacement(c->anchor);
    if (!anchor) return std::nullopt;
    const auto placement = placement_for_zone(w, *anchor, c->side);
    if (!placement || !std::holds_alternative<bd::ColumnPlacement>(*placement)) return std::nullopt;
    action = drag_edit(source, bd::target::At<P>{*anchor, *placement});
  } else if (const auto* nd = std::get_if<drop::NewDock>(&target)) {
    if (nd->side != bd::DockSide::Start && nd->side != bd::DockSide::End) return std::nullopt;
    action = drag_edit(source, bd::target::NewDock{nd->side == bd::DockSide::Start ? bd::DockEdge::Start : bd::DockEdge::End});
  }
  if (!action) return std::nullopt;
  auto preview = preview_dock_edit(w, *action, rules);
  if (!preview) return std::nullopt;
  return DropResolution<P>{std::move(*action), std::move(*preview)};
}

}  // namespace tessaphon::desktop_ui::docking
