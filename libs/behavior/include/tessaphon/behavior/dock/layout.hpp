#pragma once
// Read-only walks of a dock layout: the placed panels, the tree's leaves, where a panel sits,
// layout equality and validation. Every walk is bounded and uses an explicit stack, so a damaged
// or hostile stored layout can neither run long nor recurse deeply.
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/workspace.hpp"

namespace tessaphon::behavior::dock {

// Child choices from the root: 0 for a split's first child, 1 for its second.
using TreePath = std::vector<std::uint8_t>;

struct InNode {
  TreePath path;
  friend bool operator==(const InNode&, const InNode&) = default;
};
struct InWindow {
  std::uint64_t window = 0;
  std::uint64_t group = 0;
  friend bool operator==(const InWindow&, const InWindow&) = default;
};
struct InColumn {
  TreePath path;
  std::uint64_t column = 0;
  std::uint64_t group = 0;
  friend bool operator==(const InColumn&, const InColumn&) = default;
};
// Where a panel sits: in a tab group or stack of the tree, in a floating window's group, or in
// a group of a side dock's column.
using PanelLocation = std::variant<InNode, InWindow, InColumn>;

template <class P>
using PanelSet = std::unordered_set<P>;

namespace detail {
// A set of panels with a seen-bit per key for one- and two-byte keys, which every validation
// and every lookup of the desktop UI uses; a hash set for any other key.
template <class P>
class SeenPanels {
  static std::size_t key_index(const P& p) {
    if constexpr (std::is_enum_v<P>) {
      return static_cast<std::size_t>(static_cast<std::make_unsigned_t<std::underlying_type_t<P>>>(p));
    } else {
      return static_cast<std::size_t>(static_cast<std::make_unsigned_t<P>>(p));
    }
  }

 public:
  static constexpr bool kBits = (std::is_integral_v<P> || std::is_enum_v<P>) && sizeof(P) <= 2;
  // Adds the panel; false when it was there already.
  bool insert(const P& p) {
    if constexpr (kBits) {
      if (bits_.empty()) bits_.assign(std::size_t{1} << (8 * sizeof(P)), false);
      const auto i = key_index(p);
      if (bits_[i]) return false;
      bits_[i] = true;
      ++count_;
      return true;
    } else {
      const bool added = set_.insert(p).second;
      count_ += added ? 1 : 0;
      return added;
    }
  }
  bool contains(const P& p) const {
    if constexpr (kBits) {
      if (bits_.empty()) return false;
      return bits_[key_index(p)];
    } else {
      return set_.contains(p);
    }
  }
  std::size_t size() const { return count_; }

 private:
  std::vector<bool> bits_;
  std::unordered_set<P> set_;
  std::size_t count_ = 0;
};
}  // namespace detail

// The node a path leads to; every node before the end must be a split.
template <class P>
const Node<P>* node_at(const Node<P>& root, const TreePath& path) {
  const Node<P>* node = &root;
  for (const std::uint8_t choice : path) {
    const auto* split = std::get_if<Split<P>>(&node->value);
    if (split == nullptr) return nullptr;
    node = choice == 0 ? &*split->first : &*split->second;
  }
  return node;
}

template <class P>
Node<P>* node_at(Node<P>& root, const TreePath& path) {
  return const_cast<Node<P>*>(node_at(static_cast<const Node<P>&>(root), path));
}

namespace detail {
// Appends up to the room left under the panel limit.
template <class P, class Out>
void append_limited(Out& out, const P& panel) {
  if (out.size() < kMaxPanels) out.push_back(std::cref(panel));
}

template <class P, class Out>
void append_leaf_panels(Out& out, const Node<P>& node) {
  if (const auto* t = std::get_if<Tabs<P>>(&node.value)) {
    for (const P& p : t->panels) append_limited<P>(out, p);
  } else if (const auto* s = std::get_if<Stack<P>>(&node.value)) {
    for (const auto& e : s->entries) append_limited<P>(out, e.panel);
  } else if (const auto* d = std::get_if<Dock<P>>(&node.value)) {
    for (const auto& c : d->columns)
      for (const auto& g : c.groups)
        for (const P& p : g.panels) append_limited<P>(out, p);
  }
}
}  // namespace detail

template <class P>
using PanelRefs = std::vector<std::reference_wrapper<const P>>;

// Every non-split node of the tree with its path, in pre-order (first child before second).
template <class P>
std::vector<std::pair<const Node<P>*, TreePath>> dock_tree_leaves(const Node<P>& root) {
  std::vector<std::pair<const Node<P>*, TreePath>> leaves;
  std::vector<std::pair<const Node<P>*, TreePath>> stack;
  stack.emplace_back(&root, TreePath{});
  std::size_t visits = 0;
  while (!stack.empty() && visits < kMaxVisits) {
    auto [node, path] = std::move(stack.back());
    stack.pop_back();
    ++visits;
    if (const auto* split = std::get_if<Split<P>>(&node->value)) {
      TreePath second = path;
      second.push_back(1);
      path.push_back(0);
      stack.emplace_back(&*split->second, std::move(second));
      stack.emplace_back(&*split->first, std::move(path));
    } else {
      leaves.emplace_back(node, std::move(path));
    }
  }
  return leaves;
}

// The panels of the tree only, leaf by leaf.
template <class P>
PanelRefs<P> dock_tree_panels(const Node<P>& root) {
  PanelRefs<P> out;
  for (const auto& [leaf, path] : dock_tree_leaves(root)) detail::append_leaf_panels<P>(out, *leaf);
  return out;
}

// Every placed panel: the tree in pre-order, then the floating windows; at most 4096.
template <class P>
PanelRefs<P> dock_workspace_panels(const Saved<P>& layout) {
  PanelRefs<P> out;
  if (layout.root) {
    std::vector<const Node<P>*> stack{&*layout.root};
    std::size_t steps = 0;
    while (!stack.empty() && steps < kMaxVisits && out.size() < kMaxPanels) {
      const Node<P>* node = stack.back();
      stack.pop_back();
      ++steps;
      if (const auto* split = std::get_if<Split<P>>(&node->value)) {
        stack.push_back(&*split->second);
        stack.push_back(&*split->first);
      } else {
        detail::append_leaf_panels<P>(out, *node);
      }
    }
  }
  const std::size_t windows = std::min(layout.floating.size(), kMaxListLength);
  for (std::size_t w = 0; w < windows && out.size() < kMaxPanels; ++w)
    for (const auto& g : layout.floating[w].column.groups)
      for (const P& p : g.panels) detail::append_limited<P>(out, p);
  return out;
}

template <class P>
std::vector<P> panel_values(const PanelRefs<P>& refs) {
  return std::vector<P>(refs.begin(), refs.end());
}

template <class P>
bool contains(const std::vector<P>& list, const P& panel) {
  return std::find(list.begin(), list.end(), panel) != list.end();
}

template <class P>
std::optional<PanelLocation> find_panel_location(const Saved<P>& layout, const P& panel) {
  for (std::uint64_t w = 0; w < layout.floating.size(); ++w) {
    const auto& groups = layout.floating[w].column.groups;
    for (std::uint64_t g = 0; g < groups.size(); ++g)
      if (contains(groups[g].panels, panel)) return InWindow{w, g};
  }
  if (!layout.root) return std::nullopt;
  // Pre-order with a running path: each entry remembers its depth and the choice that led to it.
  struct Entry {
    const Node<P>* node;
    std::size_t depth;
    std::uint8_t choice;
  };
  std::vector<Entry> stack{{&*layout.root, 0, 0}};
  TreePath path;
  for (std::size_t visits = 0; !stack.empty() && visits < kMaxVisits; ++visits) {
    const Entry e = stack.back();
    stack.pop_back();
    if (e.depth > 0) {
      path.resize(e.depth - 1);
      path.push_back(e.choice);
    }
    const Node<P>& node = *e.node;
    if (const auto* s = std::get_if<Split<P>>(&node.value)) {
      stack.push_back({&*s->second, e.depth + 1, 1});
      stack.push_back({&*s->first, e.depth + 1, 0});
    } else if (const auto* d = std::get_if<Dock<P>>(&node.value)) {
      for (std::uint64_t c = 0; c < d->columns.size(); ++c)
        for (std::uint64_t g = 0; g < d->columns[c].groups.size(); ++g)
          if (contains(d->columns[c].groups[g].panels, panel)) return InColumn{path, c, g};
    } else if (const auto* t = std::get_if<Tabs<P>>(&node.value)) {
      if (contains(t->panels, panel)) return InNode{path};
    } else {
      for (const auto& entry : std::get<Stack<P>>(node.value).entries)
        if (entry.panel == panel) return InNode{path};
    }
  }
  return std::nullopt;
}

// The dock node a column location names, when the path still leads to one.
template <class P>
const Dock<P>* dock_at(const Saved<P>& layout, const TreePath& path) {
  if (!layout.root) return nullptr;
  const Node<P>* node = node_at(*layout.root, path);
  return node == nullptr ? nullptr : std::get_if<Dock<P>>(&node->value);
}

template <class P>
const Column<P>* column_at_location(const Saved<P>& layout, const PanelLocation& at) {
  if (const auto* w = std::get_if<InWindow>(&at)) {
    return w->window < layout.floating.size() ? &layout.floating[w->window].column : nullptr;
  }
  if (const auto* c = std::get_if<InColumn>(&at)) {
    const Dock<P>* dock = dock_at(layout, c->path);
    if (dock == nullptr || c->column >= dock->columns.size()) return nullptr;
    return &dock->columns[c->column];
  }
  return nullptr;
}

template <class P>
Column<P>* column_at_location(Saved<P>& layout, const PanelLocation& at) {
  return const_cast<Column<P>*>(column_at_location(static_cast<const Saved<P>&>(layout), at));
}

// The group a column or window location names, when it still exists.
template <class P>
const Group<P>* group_at(const Saved<P>& layout, const PanelLocation& at) {
  const Column<P>* column = column_at_location(layout, at);
  if (column == nullptr) return nullptr;
  const std::uint64_t g = std::holds_alternative<InWindow>(at) ? std::get<InWindow>(at).group
                                                                : std::get<InColumn>(at).group;
  return g < column->groups.size() ? &column->groups[g] : nullptr;
}

template <class P>
Group<P>* group_at(Saved<P>& layout, const PanelLocation& at) {
  return const_cast<Group<P>*>(group_at(static_cast<const Saved<P>&>(layout), at));
}

template <class P>
bool column_holds(const Column<P>& column, const P& panel) {
  for (const auto& g : column.groups)
    if (contains(g.panels, panel)) return true;
  return false;
}

// The next window from `it` on that holds the panel; `it` is left after it.
template <class P, class It>
const FloatingWindow<P>* floating_window_with_panel(It& it, It end, const P& panel) {
  while (it != end) {
    const FloatingWindow<P>& w = *it;
    ++it;
    if (column_holds(w.column, panel)) return &w;
  }
  return nullptr;
}

template <class P>
bool panel_is_floating(const std::vector<FloatingWindow<P>>& floating, const P& panel) {
  for (const auto& w : floating)
    if (column_holds(w.column, panel)) return true;
  return false;
}

template <class P>
bool layout_contains_panel(const Saved<P>& layout, const P& panel) {
  for (const P& p : dock_workspace_panels(layout))
    if (p == panel) return true;
  return false;
}

template <class P>
bool workspace_contains_panel(const Workspace<P>& workspace, const P& panel) {
  return layout_contains_panel(workspace.layout, panel);
}

// Layout equality: the tree and the floating windows, window ids left out. `hidden`, `floated`,
// `version` and the stamps are not looked at.
template <class P>
bool dock_layout_eq(const Saved<P>& a, const Saved<P>& b) {
  if (a.root.has_value() != b.root.has_value()) return false;
  if (a.root && !(*a.root == *b.root)) return false;
  if (a.floating.size() != b.floating.size()) return false;
  for (std::size_t i = 0; i < a.floating.size(); ++i) {
    const auto& x = a.floating[i];
    const auto& y = b.floating[i];
    if (!(x.column == y.column) || !(x.rect == y.rect) || !(x.native == y.native) ||
        x.edge != y.edge)
      return false;
  }
  return true;
}

template <class P>
bool dock_workspace_eq(const Workspace<P>& a, const Workspace<P>& b) {
  return dock_layout_eq(a.layout, b.layout);
}

// Number checks shared by validation, edits and restores.
inline bool non_negative_size(float v) { return std::isfinite(v) && v >= 0.0F && v <= kMaxLength; }
inline bool positive_size(float v) { return std::isfinite(v) && v > 0.0F && v <= kMaxLength; }
inline bool offset_ok(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxLength; }
inline bool split_size_ok(SplitSize s) {
  if (!std::isfinite(s.value) || s.value < 0.0F) return false;
  return s.value <= (s.kind == SplitSize::Kind::Ratio ? 1.0F : kMaxLength);
}
inline bool frame_ok(const Rect& r) {
  const float w = r.max_x - r.min_x;
  const float h = r.max_y - r.min_y;
  return offset_ok(r.min_x) && offset_ok(r.min_y) && positive_size(w) && positive_size(h);
}

namespace detail {
template <class P>
struct PanelInserter {
  SeenPanels<P> seen;
  std::optional<DockError> insert(const P& panel) {
    if (seen.size() >= kMaxPanels) return DockError::LimitExceeded;
    if (!seen.insert(panel)) return DockError::DuplicatePanel;
    return std::nullopt;
  }
};

inline void add_visits(std::uint64_t& visits, std::uint64_t n) {
  visits = visits > UINT64_MAX - n ? UINT64_MAX : visits + n;
}

template <class P>
std::optional<DockError> check_column(const Column<P>& column, PanelInserter<P>& panels) {
  if ((column.width && !positive_size(*column.width)) ||
      (column.iconic_width && !positive_size(*column.iconic_width)) ||
      (column.steps && *column.steps == 0))
    return DockError::InvalidGeometry;
  if (column.groups.empty()) return DockError::InvalidGeometry;
  for (const auto& g : column.groups) {
    if (g.panels.empty()) return DockError::InvalidGeometry;
    if ((g.height && !non_negative_size(*g.height)) ||
        (g.flyout_width && !positive_size(*g.flyout_width)) ||
        (g.flyout_offset && !offset_ok(*g.flyout_offset)))
      return DockError::InvalidGeometry;
    if (g.panels.size() > kMaxListLength) return DockError::LimitExceeded;
    if (g.active >= g.panels.size()) return DockError::ActiveTabOutOfBounds;
    for (const P& p : g.panels)
      if (auto e = panels.insert(p)) return e;
  }
  return std::nullopt;
}
}  // namespace detail

// The layout's structure and geometry; the first fault found.
template <class P>
DockResult validate_layout(const Saved<P>& layout) {
  const auto fail = [](DockError e) { return DockResult(std::unexpect, e); };
  if (layout.floating.size() > kMaxListLength) return fail(DockError::LimitExceeded);
  detail::PanelInserter<P> panels;
  std::uint64_t visits = 0;
  if (layout.root) {
    struct Entry {
      const Node<P>* node;
      std::size_t depth;
      bool may_start;
      bool may_end;
    };
    std::vector<Entry> stack{{&*layout.root, 1, true, true}};
    bool start_used = false;
    bool end_used = false;
    while (!stack.empty()) {
      const Entry entry = stack.back();
      stack.pop_back();
      detail::add_visits(visits, 1);
      if (entry.depth > kMaxDepth || visits > kMaxVisits) return fail(DockError::LimitExceeded);
      const Node<P>& node = *entry.node;
      if (const auto* s = std::get_if<Split<P>>(&node.value)) {
        if (!split_size_ok(s->size)) return fail(DockError::InvalidGeometry);
        const bool along_x = s->axis == Axis::X;
        stack.push_back({&*s->second, entry.depth + 1, false, entry.may_end && along_x});
        stack.push_back({&*s->first, entry.depth + 1, entry.may_start && along_x, false});
      } else if (const auto* t = std::get_if<Tabs<P>>(&node.value)) {
        if (t->panels.empty()) return fail(DockError::InvalidGeometry);
        if (t->panels.size() > kMaxListLength) return fail(DockError::LimitExceeded);
        if (t->active >= t->panels.size()) return fail(DockError::ActiveTabOutOfBounds);
        for (const P& p : t->panels)
          if (auto e = panels.insert(p)) return fail(*e);
      } else if (const auto* st = std::get_if<Stack<P>>(&node.value)) {
        if (st->entries.empty()) return fail(DockError::InvalidGeometry);
        if (st->entries.size() > kMaxListLength) return fail(DockError::LimitExceeded);
        for (const auto& e : st->entries) {
          if (e.height && !non_negative_size(*e.height)) return fail(DockError::InvalidGeometry);
          if (auto err = panels.insert(e.panel)) return fail(*err);
        }
      } else {
        const auto& d = std::get<Dock<P>>(node.value);
        const bool start = d.side == DockEdge::Start;
        if (start ? (!entry.may_start || start_used) : (!entry.may_end || end_used))
          return fail(DockError::UnsupportedPlacement);
        if (d.columns.size() > kMaxListLength) return fail(DockError::LimitExceeded);
        (start ? start_used : end_used) = true;
        for (const auto& c : d.columns) {
          detail::add_visits(visits, 1 + c.groups.size());
          if (visits > kMaxVisits) return fail(DockError::LimitExceeded);
          if (auto e = detail::check_column(c, panels)) return fail(*e);
        }
      }
    }
  }
  for (const auto& w : layout.floating) {
    if (!frame_ok(w.rect)) return fail(DockError::InvalidGeometry);
    detail::add_visits(visits, 1 + w.column.groups.size());
    if (visits > kMaxVisits) return fail(DockError::LimitExceeded);
    if (auto e = detail::check_column(w.column, panels)) return fail(*e);
  }
  return {};
}

// The full check of a workspace: version, layout, then the hidden and floated lists.
template <class P>
DockResult validate_dock_workspace(const Workspace<P>& workspace) {
  const auto fail = [](DockError e) { return DockResult(std::unexpect, e); };
  if (workspace.version > kWorkspaceVersion) return fail(DockError::NewerVersion);
  if (auto r = validate_layout(workspace.layout); !r) return r;
  if (workspace.hidden.size() > kMaxListLength) return fail(DockError::LimitExceeded);
  detail::SeenPanels<P> placed;
  if (!workspace.hidden.empty())
    for (const P& p : dock_workspace_panels(workspace.layout)) placed.insert(p);
  detail::SeenPanels<P> seen;
  for (const auto& [panel, location] : workspace.hidden) {
    if (placed.contains(panel)) return fail(DockError::DuplicatePanel);
    if (!seen.insert(panel)) return fail(DockError::DuplicatePanel);
    if (location.closed_with.size() > kMaxListLength) return fail(DockError::LimitExceeded);
  }
  if (workspace.floated.size() > kMaxListLength) return fail(DockError::LimitExceeded);
  detail::SeenPanels<P> floated;
  for (const auto& [panel, location] : workspace.floated)
    if (!floated.insert(panel)) return fail(DockError::DuplicatePanel);
  return {};
}

template <class P>
const LocatedPanel<P>* find_pair(const std::vector<LocatedPanel<P>>& pairs, const P& panel) {
  for (const auto& pair : pairs)
    if (pair.first == panel) return &pair;
  return nullptr;
}

template <class P>
LocatedPanel<P>* find_pair(std::vector<LocatedPanel<P>>& pairs, const P& panel) {
  for (auto& pair : pairs)
    if (pair.first == panel) return &pair;
  return nullptr;
}

// The panels to show together with a hidden one: those closed with it that still remember it.
template <class P>
std::vector<P> reopen_set(const Workspace<P>& workspace, const P& panel) {
  const LocatedPanel<P>* own = find_pair(workspace.hidden, panel);
  if (own == nullptr) return {panel};
  std::vector<P> kept;
  PanelSet<P> once;
  for (const P& c : own->second.closed_with) {
    bool keep = c == panel;
    if (!keep) {
      const LocatedPanel<P>* other = find_pair(workspace.hidden, c);
      keep = other != nullptr && contains(other->second.closed_with, panel);
    }
    if (keep && once.insert(c).second) kept.push_back(c);
  }
  if (kept.size() > 1 && contains(kept, panel)) return kept;
  return {panel};
}

}  // namespace tessaphon::behavior::dock
