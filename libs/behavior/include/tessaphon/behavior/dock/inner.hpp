#pragma once
// Small operations on the docked tree shared by the edits and the restore: taking a panel out
// and tidying what it leaves empty, describing where a panel sits, and in-place lookups and
// inserts.
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/layout.hpp"

namespace tessaphon::behavior::dock {

// A caller's question about a panel; true means the panel refuses.
template <class P>
using PanelTest = std::function<bool(const P&)>;

template <class P>
bool never_policy(const P&) {
  return false;
}

inline Axis zone_axis(DockSide zone) {
  return zone == DockSide::Top || zone == DockSide::Bottom ? Axis::Y : Axis::X;
}
// The new piece goes first for Start and Top, second otherwise.
inline bool zone_puts_new_first(DockSide zone) {
  return zone == DockSide::Start || zone == DockSide::Top;
}

// The active index after removing the panel at `removed` from a list that is now `length` long.
inline std::uint64_t active_after_removal(std::uint64_t active, std::size_t old_length,
                                          std::size_t removed, std::size_t length) {
  if (active < old_length && active != removed) return active > removed ? active - 1 : active;
  if (length == 0) return 0;
  return std::min<std::uint64_t>(removed, length - 1);
}

template <class P>
std::optional<StackEntry<P>> remove_from_groups(std::vector<Group<P>>& groups, const P& panel) {
  std::optional<StackEntry<P>> removed;
  for (auto& g : groups) {
    const auto it = std::find(g.panels.begin(), g.panels.end(), panel);
    if (it == g.panels.end()) continue;
    const auto index = static_cast<std::size_t>(it - g.panels.begin());
    const std::size_t old_length = g.panels.size();
    g.panels.erase(it);
    g.active = active_after_removal(g.active, old_length, index, g.panels.size());
    removed = StackEntry<P>{panel, true, std::nullopt};
  }
  std::erase_if(groups, [](const Group<P>& g) { return g.panels.empty(); });
  return removed;
}

// Removes the panel from a subtree and returns what remains; emptied leaves disappear and a
// split that loses one side is replaced by the other.
template <class P>
std::optional<Node<P>> remove_from_node(Node<P> node, const P& panel,
                                        std::optional<StackEntry<P>>& removed) {
  if (auto* t = std::get_if<Tabs<P>>(&node.value)) {
    const auto it = std::find(t->panels.begin(), t->panels.end(), panel);
    if (it != t->panels.end()) {
      const auto index = static_cast<std::size_t>(it - t->panels.begin());
      const std::size_t old_length = t->panels.size();
      t->panels.erase(it);
      t->active = active_after_removal(t->active, old_length, index, t->panels.size());
      removed = StackEntry<P>{panel, true, std::nullopt};
    }
    if (t->panels.empty()) return std::nullopt;
    return node;
  }
  if (auto* s = std::get_if<Stack<P>>(&node.value)) {
    const auto it = std::find_if(s->entries.begin(), s->entries.end(),
                                 [&](const StackEntry<P>& e) { return e.panel == panel; });
    if (it != s->entries.end()) {
      removed = *it;
      s->entries.erase(it);
    }
    if (s->entries.empty()) return std::nullopt;
    return node;
  }
  if (auto* d = std::get_if<Dock<P>>(&node.value)) {
    for (auto& c : d->columns)
      if (auto r = remove_from_groups(c.groups, panel)) removed = r;
    std::erase_if(d->columns, [](const Column<P>& c) { return c.groups.empty(); });
    if (d->columns.empty()) return std::nullopt;
    return node;
  }
  auto& split = std::get<Split<P>>(node.value);
  auto first = remove_from_node(std::move(*split.first), panel, removed);
  auto second = remove_from_node(std::move(*split.second), panel, removed);
  if (first && second) return split_node(split.axis, split.size, std::move(*first), std::move(*second));
  if (first) return first;
  return second;
}

// Takes a panel out of the layout wherever it is; the removed entry, or none when absent.
template <class P>
std::optional<StackEntry<P>> take_panel(Saved<P>& layout, const P& panel) {
  std::optional<StackEntry<P>> removed;
  if (layout.root) {
    std::optional<Node<P>> root = std::move(layout.root);
    layout.root.reset();
    layout.root = remove_from_node(std::move(*root), panel, removed);
    if (removed) return removed;
  }
  for (auto it = layout.floating.begin(); it != layout.floating.end(); ++it) {
    if (!column_holds(it->column, panel)) continue;
    removed = remove_from_groups(it->column.groups, panel);
    if (it->column.groups.empty()) layout.floating.erase(it);
    return removed;
  }
  return std::nullopt;
}

template <class P>
const P* first_panel(const Node<P>& node) {
  if (const auto* s = std::get_if<Split<P>>(&node.value)) {
    if (const P* p = first_panel(*s->first)) return p;
    return first_panel(*s->second);
  }
  if (const auto* t = std::get_if<Tabs<P>>(&node.value))
    return t->panels.empty() ? nullptr : &t->panels.front();
  if (const auto* st = std::get_if<Stack<P>>(&node.value))
    return st->entries.empty() ? nullptr : &st->entries.front().panel;
  for (const auto& c : std::get<Dock<P>>(node.value).columns)
    for (const auto& g : c.groups)
      if (!g.panels.empty()) return &g.panels.front();
  return nullptr;
}

template <class P>
void collect_panels(const Node<P>& node, std::vector<P>& out) {
  if (const auto* s = std::get_if<Split<P>>(&node.value)) {
    collect_panels(*s->first, out);
    collect_panels(*s->second, out);
  } else if (const auto* t = std::get_if<Tabs<P>>(&node.value)) {
    out.insert(out.end(), t->panels.begin(), t->panels.end());
  } else if (const auto* st = std::get_if<Stack<P>>(&node.value)) {
    for (const auto& e : st->entries) out.push_back(e.panel);
  } else {
    for (const auto& c : std::get<Dock<P>>(node.value).columns)
      for (const auto& g : c.groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
  }
}

namespace detail {
// Anchor and Tab placement of a panel inside a list of panels: the first other panel, before
// the one that follows it.
template <class P>
std::optional<Location<P>> locate_in_list(const std::vector<P>& panels, const P& panel) {
  const auto it = std::find(panels.begin(), panels.end(), panel);
  if (it == panels.end()) return std::nullopt;
  Location<P> loc;
  for (const P& p : panels)
    if (!(p == panel)) {
      loc.anchor = p;
      break;
    }
  TabPlacement<P> tab;
  if (it + 1 != panels.end()) tab.before = *(it + 1);
  loc.placement = tab;
  return loc;
}
}  // namespace detail

// The location that would put a panel of the tree back where it is.
template <class P>
std::optional<Location<P>> locate_in_tree(const Node<P>& node, const P& panel) {
  if (const auto* t = std::get_if<Tabs<P>>(&node.value)) return detail::locate_in_list(t->panels, panel);
  if (const auto* st = std::get_if<Stack<P>>(&node.value)) {
    std::vector<P> panels;
    for (const auto& e : st->entries) panels.push_back(e.panel);
    auto loc = detail::locate_in_list(panels, panel);
    if (loc) {
      const auto& e = st->entries[static_cast<std::size_t>(
          std::find(panels.begin(), panels.end(), panel) - panels.begin())];
      loc->stack = StackState{e.open, e.height};
    }
    return loc;
  }
  const auto* split = std::get_if<Split<P>>(&node.value);
  if (split == nullptr) return std::nullopt;
  bool in_first = true;
  auto loc = locate_in_tree(*split->first, panel);
  if (!loc) {
    in_first = false;
    loc = locate_in_tree(*split->second, panel);
  }
  if (!loc) return std::nullopt;
  const Node<P>& other = in_first ? *split->second : *split->first;
  if (!loc->anchor) {
    if (const P* anchor = first_panel(other)) {
      loc->anchor = *anchor;
      DockSide zone;
      if (split->axis == Axis::X) zone = in_first ? DockSide::Start : DockSide::End;
      else zone = in_first ? DockSide::Top : DockSide::Bottom;
      loc->placement = SplitPlacement{zone};
      loc->size = split->size;
      loc->sibling.clear();
      collect_panels(other, loc->sibling);
    }
  }
  return loc;
}

// The path to the side dock of `side`, searched in pre-order.
template <class P>
std::optional<TreePath> find_dock_path(const Saved<P>& layout, DockEdge side) {
  if (!layout.root) return std::nullopt;
  std::vector<std::pair<const Node<P>*, TreePath>> stack;
  stack.emplace_back(&*layout.root, TreePath{});
  for (std::size_t visits = 0; !stack.empty() && visits < kMaxVisits; ++visits) {
    auto [node, path] = std::move(stack.back());
    stack.pop_back();
    if (const auto* d = std::get_if<Dock<P>>(&node->value)) {
      if (d->side == side) return path;
    } else if (const auto* s = std::get_if<Split<P>>(&node->value)) {
      TreePath second = path;
      second.push_back(1);
      path.push_back(0);
      stack.emplace_back(&*s->second, std::move(second));
      stack.emplace_back(&*s->first, std::move(path));
    }
  }
  return std::nullopt;
}

namespace detail {
template <class P>
bool any_accepted(const Node<P>& node, const PanelTest<P>& accepts) {
  std::vector<P> panels;
  collect_panels(node, panels);
  return std::any_of(panels.begin(), panels.end(), [&](const P& p) { return accepts(p); });
}
}  // namespace detail

// The path to the innermost region holding the panels `accepts` answers true for, passing over
// side docks; with a predicate that accepts nothing, the central region of the layout.
template <class P>
TreePath region_path(const Saved<P>& layout, DockSide zone, const PanelTest<P>& accepts) {
  TreePath path;
  if (!layout.root) return path;
  const Node<P>* node = &*layout.root;
  while (path.size() <= kMaxDepth) {
    const auto* s = std::get_if<Split<P>>(&node->value);
    if (s == nullptr) break;
    std::optional<std::uint8_t> choice;
    if (s->axis == Axis::Y) {
      if (zone == DockSide::Top || zone == DockSide::Bottom) {
        const bool f = detail::any_accepted(*s->first, accepts);
        const bool sc = detail::any_accepted(*s->second, accepts);
        if (zone == DockSide::Top && f && !sc) choice = 0;
        if (zone == DockSide::Bottom && sc && !f) choice = 1;
      }
    } else if (std::holds_alternative<Dock<P>>(s->first->value)) {
      choice = 1;
    } else if (std::holds_alternative<Dock<P>>(s->second->value)) {
      choice = 0;
    } else {
      const bool f = detail::any_accepted(*s->first, accepts);
      const bool sc = detail::any_accepted(*s->second, accepts);
      if (f && !sc) choice = 0;
      if (sc && !f) choice = 1;
    }
    if (!choice) break;
    path.push_back(*choice);
    node = *choice == 0 ? &*s->first : &*s->second;
  }
  return path;
}

template <class P>
bool same_place(const PanelLocation& a, const PanelLocation& b) {
  return a == b;
}

template <class P>
bool same_group(const Saved<P>& layout, const P& a, const P& b) {
  const auto la = find_panel_location(layout, a);
  const auto lb = find_panel_location(layout, b);
  return la && lb && *la == *lb;
}

template <class P>
StackEntry<P>* find_stack_entry(Node<P>& node, const P& panel) {
  if (auto* s = std::get_if<Split<P>>(&node.value)) {
    if (auto* e = find_stack_entry(*s->first, panel)) return e;
    return find_stack_entry(*s->second, panel);
  }
  if (auto* st = std::get_if<Stack<P>>(&node.value))
    for (auto& e : st->entries)
      if (e.panel == panel) return &e;
  return nullptr;
}

// Inserts next to the anchor in the first tab group or stack of the tree holding it: before
// `before` for a tab placement when `before` is there, else at the end; right after the anchor
// for any other placement.
template <class P>
bool insert_beside_anchor(Node<P>& node, const StackEntry<P>& entry, const P& anchor,
                          bool tab_placement, const std::optional<P>& before) {
  if (auto* s = std::get_if<Split<P>>(&node.value)) {
    return insert_beside_anchor(*s->first, entry, anchor, tab_placement, before) ||
           insert_beside_anchor(*s->second, entry, anchor, tab_placement, before);
  }
  const auto index_in = [&](const std::vector<P>& panels) -> std::optional<std::size_t> {
    const auto a = std::find(panels.begin(), panels.end(), anchor);
    if (a == panels.end()) return std::nullopt;
    if (!tab_placement) return static_cast<std::size_t>(a - panels.begin()) + 1;
    if (before) {
      const auto b = std::find(panels.begin(), panels.end(), *before);
      if (b != panels.end()) return static_cast<std::size_t>(b - panels.begin());
    }
    return panels.size();
  };
  if (auto* t = std::get_if<Tabs<P>>(&node.value)) {
    const auto at = index_in(t->panels);
    if (!at) return false;
    t->panels.insert(t->panels.begin() + static_cast<std::ptrdiff_t>(*at), entry.panel);
    t->active = *at;
    return true;
  }
  if (auto* st = std::get_if<Stack<P>>(&node.value)) {
    std::vector<P> panels;
    for (const auto& e : st->entries) panels.push_back(e.panel);
    const auto at = index_in(panels);
    if (!at) return false;
    st->entries.insert(st->entries.begin() + static_cast<std::ptrdiff_t>(*at), entry);
    return true;
  }
  return false;
}

template <class P>
void splice_into_group(std::vector<P>& panels, std::uint64_t& active, std::size_t at,
                       std::vector<P> carried, std::uint64_t carried_active) {
  at = std::min(at, panels.size());
  const std::size_t count = carried.size();
  panels.insert(panels.begin() + static_cast<std::ptrdiff_t>(at), carried.begin(), carried.end());
  active = count == 0 ? at : at + std::min<std::uint64_t>(carried_active, count - 1);
}

template <class P>
Tabs<P> merge_groups(std::vector<Group<P>> groups) {
  Tabs<P> merged;
  if (!groups.empty() && !groups.front().panels.empty())
    merged.active = std::min<std::uint64_t>(groups.front().active, groups.front().panels.size() - 1);
  for (auto& g : groups) merged.panels.insert(merged.panels.end(), g.panels.begin(), g.panels.end());
  return merged;
}

template <class P>
void tabs_to_stack(Node<P>& node, const P& panel) {
  if (auto* s = std::get_if<Split<P>>(&node.value)) {
    tabs_to_stack(*s->first, panel);
    tabs_to_stack(*s->second, panel);
  } else if (auto* t = std::get_if<Tabs<P>>(&node.value)) {
    if (t->panels.size() == 1 && t->panels.front() == panel)
      node.value = Stack<P>{{StackEntry<P>{panel, true, std::nullopt}}};
  }
}

template <class P>
bool set_split_size_above(Node<P>& node, const P& panel, SplitSize size) {
  auto* s = std::get_if<Split<P>>(&node.value);
  if (s == nullptr) return false;
  const auto lone = [&](const Node<P>& child) {
    const auto* t = std::get_if<Tabs<P>>(&child.value);
    return t != nullptr && t->panels.size() == 1 && t->panels.front() == panel;
  };
  if (lone(*s->first) || lone(*s->second)) {
    s->size = size;
    return true;
  }
  return set_split_size_above(*s->first, panel, size) || set_split_size_above(*s->second, panel, size);
}

// Wraps the largest subtree whose panels are exactly `set` in a new split beside `panel`.
template <class P>
bool split_beside_siblings(Node<P>& node, const P& panel, const PanelSet<P>& set, DockSide zone,
                           SplitSize size) {
  std::vector<P> panels;
  collect_panels(node, panels);
  if (panels.size() == set.size() &&
      std::all_of(panels.begin(), panels.end(), [&](const P& p) { return set.contains(p); })) {
    Node<P> fresh = tabs_node<P>({panel});
    Node<P> old = std::move(node);
    node = zone_puts_new_first(zone) ? split_node(zone_axis(zone), size, std::move(fresh), std::move(old))
                                     : split_node(zone_axis(zone), size, std::move(old), std::move(fresh));
    return true;
  }
  if (auto* s = std::get_if<Split<P>>(&node.value))
    return split_beside_siblings(*s->first, panel, set, zone, size) ||
           split_beside_siblings(*s->second, panel, set, zone, size);
  return false;
}

template <class P>
bool reveal_panel(Node<P>& node, const P& panel) {
  if (auto* s = std::get_if<Split<P>>(&node.value))
    return reveal_panel(*s->first, panel) || reveal_panel(*s->second, panel);
  if (auto* t = std::get_if<Tabs<P>>(&node.value)) {
    const auto it = std::find(t->panels.begin(), t->panels.end(), panel);
    if (it == t->panels.end()) return false;
    t->active = static_cast<std::uint64_t>(it - t->panels.begin());
    return true;
  }
  if (auto* st = std::get_if<Stack<P>>(&node.value)) {
    for (auto& e : st->entries)
      if (e.panel == panel) {
        e.open = true;
        return true;
      }
  }
  return false;
}

}  // namespace tessaphon::behavior::dock
