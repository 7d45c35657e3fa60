#pragma once
// The dock workspace: which panels of a window sit where (split areas, tab groups, stacked
// sections, side docks with columns of groups, floating windows) and where closed or floated
// panels were, so that they can go back. Generic over the panel key `P`, which must be
// equality-comparable and hashable with std::hash.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock_error.hpp"
#include "tessaphon/window/placement.hpp"

namespace tessaphon::behavior::dock {

// The bounds every walk and every check keeps to.
inline constexpr std::size_t kMaxPanels = 4096;
inline constexpr std::size_t kMaxListLength = 4096;
inline constexpr std::size_t kMaxVisits = 8192;
inline constexpr std::size_t kMaxDepth = 64;
inline constexpr float kMaxLength = 1000000.0F;
inline constexpr std::uint32_t kWorkspaceVersion = 4;

// Success, or why a dock operation refused its work.
using DockResult = std::expected<void, DockError>;

// Four floats: min x, min y, max x, max y.
struct Rect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Axis : std::uint8_t { X, Y };
enum class DockSide : std::uint8_t { Start, End, Top, Bottom, Center };
enum class DockEdge : std::uint8_t { Start, End };

// How a split shares its space: the first child's share, or a fixed extent of one child.
struct SplitSize {
  enum class Kind : std::uint8_t { Ratio, FixedFirst, FixedSecond };
  Kind kind = Kind::Ratio;
  float value = 0.5F;
  static SplitSize ratio(float v) { return {Kind::Ratio, v}; }
  static SplitSize fixed_first(float v) { return {Kind::FixedFirst, v}; }
  static SplitSize fixed_second(float v) { return {Kind::FixedSecond, v}; }
  friend bool operator==(const SplitSize&, const SplitSize&) = default;
};

// An owning pointer that copies what it points to, so that tree nodes stay plain values.
template <class T>
class Box {
 public:
  Box() = default;
  explicit Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  friend bool operator==(const Box& a, const Box& b) {
    if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<T> ptr_;
};

template <class P>
struct StackEntry {
  P panel{};
  bool open = true;
  std::optional<float> height;
  friend bool operator==(const StackEntry&, const StackEntry&) = default;
};

// A tab group inside a column; never empty in a valid workspace.
template <class P>
struct Group {
  std::vector<P> panels;
  std::uint64_t active = 0;
  bool minimized = false;
  std::optional<float> height;
  std::optional<float> flyout_width;
  std::optional<float> flyout_offset;
  friend bool operator==(const Group&, const Group&) = default;
};

template <class P>
struct Column {
  std::vector<Group<P>> groups;
  std::optional<float> width;
  bool iconic = false;
  std::optional<float> iconic_width;
  std::optional<std::uint16_t> steps;
  friend bool operator==(const Column&, const Column&) = default;
};

template <class P>
struct Node;

template <class P>
struct Split {
  Axis axis = Axis::X;
  SplitSize size;
  Box<Node<P>> first;
  Box<Node<P>> second;
  friend bool operator==(const Split&, const Split&) = default;
};

template <class P>
struct Tabs {
  std::vector<P> panels;
  std::uint64_t active = 0;
  friend bool operator==(const Tabs&, const Tabs&) = default;
};

template <class P>
struct Stack {
  std::vector<StackEntry<P>> entries;
  friend bool operator==(const Stack&, const Stack&) = default;
};

template <class P>
struct Dock {
  DockEdge side = DockEdge::Start;
  std::vector<Column<P>> columns;
  friend bool operator==(const Dock&, const Dock&) = default;
};

// One node of the docked tree. Equality is structural and recursive; validated trees are at
// most 64 levels deep, so the recursion (also in copying and dropping) stays shallow.
template <class P>
struct Node {
  std::variant<Split<P>, Tabs<P>, Stack<P>, Dock<P>> value;
  friend bool operator==(const Node&, const Node&) = default;
};

template <class P>
Node<P> split_node(Axis axis, SplitSize size, Node<P> first, Node<P> second) {
  return Node<P>{Split<P>{axis, size, Box<Node<P>>(std::move(first)), Box<Node<P>>(std::move(second))}};
}

template <class P>
Node<P> tabs_node(std::vector<P> panels, std::uint64_t active = 0) {
  return Node<P>{Tabs<P>{std::move(panels), active}};
}

template <class P>
struct FloatingWindow {
  std::uint64_t id = 0;
  Column<P> column;
  Rect rect;
  std::optional<window::Placement> native;
  std::optional<DockEdge> edge;
  friend bool operator==(const FloatingWindow&, const FloatingWindow&) = default;
};

// How a panel is placed relative to an anchor panel.
template <class P>
struct TabPlacement {
  std::optional<P> before;
  friend bool operator==(const TabPlacement&, const TabPlacement&) = default;
};
struct SplitPlacement {
  DockSide zone = DockSide::Center;
  friend bool operator==(const SplitPlacement&, const SplitPlacement&) = default;
};
struct SplitSizedPlacement {
  DockSide zone = DockSide::Center;
  SplitSize size;
  SplitSize outer;
  friend bool operator==(const SplitSizedPlacement&, const SplitSizedPlacement&) = default;
};
struct GroupPlacement {
  bool below = false;
  std::optional<float> height;
  friend bool operator==(const GroupPlacement&, const GroupPlacement&) = default;
};
struct ColumnPlacement {
  bool after = false;
  friend bool operator==(const ColumnPlacement&, const ColumnPlacement&) = default;
};
struct EdgePlacement {
  DockSide zone = DockSide::End;
  friend bool operator==(const EdgePlacement&, const EdgePlacement&) = default;
};

template <class P>
using DockPlacement = std::variant<TabPlacement<P>, SplitPlacement, SplitSizedPlacement,
                                   GroupPlacement, ColumnPlacement, EdgePlacement>;

struct ColumnLocation {
  std::optional<DockEdge> side;
  std::optional<float> width;
  bool iconic = false;
  std::optional<float> iconic_width;
  std::optional<std::uint16_t> steps;
  friend bool operator==(const ColumnLocation&, const ColumnLocation&) = default;
};

struct GroupLocation {
  bool minimized = false;
  std::optional<float> height;
  std::optional<float> flyout_width;
  std::optional<float> flyout_offset;
  std::optional<ColumnLocation> column;
  friend bool operator==(const GroupLocation&, const GroupLocation&) = default;
};

// The open flag and optional height a panel had as a stacked section.
struct StackState {
  bool open = true;
  std::optional<float> height;
  friend bool operator==(const StackState&, const StackState&) = default;
};

// Where a hidden or floated panel was, so that showing it again can put it back.
template <class P>
struct Location {
  std::optional<Rect> floating;
  std::optional<P> anchor;
  DockPlacement<P> placement = TabPlacement<P>{};
  std::optional<SplitSize> size;
  std::optional<StackState> stack;
  std::vector<P> sibling;
  std::optional<GroupLocation> group;
  std::vector<P> closed_with;
  friend bool operator==(const Location&, const Location&) = default;
};

template <class P>
using LocatedPanel = std::pair<P, Location<P>>;

// The visible arrangement: the docked tree and the floating windows.
template <class P>
struct Saved {
  std::optional<Node<P>> root;
  std::vector<FloatingWindow<P>> floating;
  // The id the next new floating window receives; above every window's id.
  std::uint64_t next_window_id = 0;
  friend bool operator==(const Saved&, const Saved&) = default;
};

// Draws the next stamp from the process-wide workspace counter.
std::uint64_t draw_workspace_instance_id();

// The largest floating-window id plus one, saturating; 0 without windows.
template <class P>
std::uint64_t next_window_id_for(const std::vector<FloatingWindow<P>>& floating) {
  std::uint64_t next = 0;
  for (const auto& w : floating) {
    const std::uint64_t after = w.id == UINT64_MAX ? UINT64_MAX : w.id + 1;
    next = std::max(next, after);
  }
  return next;
}

// The whole dock state of one window. Copying a workspace is cloning it: the copy draws a fresh
// `instance_id` and starts at `revision` 0, so that the (instance_id, revision) stamp of two
// workspaces is equal only when their content is.
template <class P>
struct Workspace {
  std::uint32_t version = kWorkspaceVersion;
  Saved<P> layout;
  std::vector<LocatedPanel<P>> hidden;
  std::vector<LocatedPanel<P>> floated;
  std::uint64_t instance_id = draw_workspace_instance_id();
  std::uint64_t revision = 0;

  Workspace() = default;
  Workspace(const Workspace& other)
      : version(other.version), layout(other.layout), hidden(other.hidden),
        floated(other.floated) {}
  Workspace(Workspace&&) noexcept = default;
  Workspace& operator=(const Workspace& other) {
    if (this != &other) {
      version = other.version;
      layout = other.layout;
      hidden = other.hidden;
      floated = other.floated;
      instance_id = draw_workspace_instance_id();
      revision = 0;
    }
    return *this;
  }
  Workspace& operator=(Workspace&&) noexcept = default;
};

// A new workspace around a built layout: version 4, nothing hidden or floated, the window
// counter computed from the windows.
template <class P>
Workspace<P> make_workspace(std::optional<Node<P>> root,
                            std::vector<FloatingWindow<P>> floating = {}) {
  Workspace<P> w;
  w.layout.next_window_id = next_window_id_for(floating);
  w.layout.root = std::move(root);
  w.layout.floating = std::move(floating);
  return w;
}

}  // namespace tessaphon::behavior::dock
