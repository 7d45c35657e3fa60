#pragma once
// Small layouts for the dock tests, keyed by 16-bit panels so that the 4096 limits are reachable.
#include <cstdint>
#include <vector>

#include "tessaphon/behavior/dock/transaction.hpp"

#include <ostream>

namespace tessaphon::behavior {
// Lets test messages name the reason of a failure.
inline std::ostream& operator<<(std::ostream& out, DockError e) { return out << to_text(e); }
}  // namespace tessaphon::behavior

namespace dock_fixtures {

namespace d = tessaphon::behavior::dock;
using Panel = std::uint16_t;
using Node = d::Node<Panel>;
using Workspace = d::Workspace<Panel>;
using Saved = d::Saved<Panel>;
using Action = d::Action<Panel>;
using Location = d::Location<Panel>;
using Group = d::Group<Panel>;
using Column = d::Column<Panel>;

// A native window placement of the given normal size.
inline tessaphon::window::Placement native_of(float width, float height) {
  tessaphon::window::Placement p;
  p.normal.size = {width, height};
  return p;
}

inline Node tabs(std::vector<Panel> panels, std::uint64_t active = 0) { return d::tabs_node<Panel>(std::move(panels), active); }
inline Node stack(std::vector<Panel> panels) {
  d::Stack<Panel> s;
  for (Panel p : panels) s.entries.push_back({p, true, std::nullopt});
  return Node{std::move(s)};
}
inline Node hsplit(Node a, Node b, float ratio = 0.5F) { return d::split_node(d::Axis::X, d::SplitSize::ratio(ratio), std::move(a), std::move(b)); }
inline Node vsplit(Node a, Node b, float ratio = 0.5F) { return d::split_node(d::Axis::Y, d::SplitSize::ratio(ratio), std::move(a), std::move(b)); }
inline Group group(std::vector<Panel> panels) { return Group{std::move(panels), 0, false, {}, {}, {}}; }
inline Column column(std::vector<Group> groups) { return Column{std::move(groups), {}, false, {}, {}}; }
inline Node dock(d::DockEdge side, std::vector<Column> columns) { return Node{d::Dock<Panel>{side, std::move(columns)}}; }
inline d::FloatingWindow<Panel> window(std::uint64_t id, Column c, d::Rect r = {10, 10, 310, 210}) {
  return d::FloatingWindow<Panel>{id, std::move(c), r, std::nullopt, std::nullopt};
}

// Panel 0 is the document view. Start dock [1 | 2,3], centre: tabs [0, 4] over stack [5, 6],
// end dock with one column of groups [7] and [8, 9]; one floating window holding [10, 11].
inline Workspace edit_window() {
  Node centre = vsplit(tabs({0, 4}), stack({5, 6}), 0.7F);
  Node start = dock(d::DockEdge::Start, {column({group({1})}), column({group({2, 3})})});
  Node end = dock(d::DockEdge::End, {column({group({7}), group({8, 9})})});
  Node root = hsplit(start, hsplit(std::move(centre), std::move(end), 0.8F), 0.2F);
  std::vector<d::FloatingWindow<Panel>> floating;
  floating.push_back(window(3, column({group({10, 11})})));
  return d::make_workspace<Panel>(std::move(root), std::move(floating));
}

}  // namespace dock_fixtures
