#pragma once
// The placement that drops a panel beside a target panel on one of its sides: the road from a
// side named by a request ("left of the clip list") to a placement the dock edits understand.
#include <cstdint>
#include <expected>
#include <variant>

#include "tessaphon/behavior/dock/layout.hpp"

namespace tessaphon::behavior::dock {

// The sides a request can name, by code.
enum class DropSide : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Center = 4 };

// Centre, or any side of a panel in a floating window, splits the target's group; top and bottom
// of a docked panel add a group above or below it; left and right of a panel in a side dock add
// a column before or after its own, mirrored on the end edge. Left or right of a panel that is
// not in a side dock has no column to join: the destination is missing.
template <class P>
std::expected<DockPlacement<P>, DockError> side_placement(const Saved<P>& layout, const P& target, DropSide side) {
  using R = std::expected<DockPlacement<P>, DockError>;
  const auto location = find_panel_location(layout, target);
  if (!location) return R(std::unexpect, DockError::MissingDestination);
  if (side == DropSide::Center || std::holds_alternative<InWindow>(*location)) {
    constexpr DockSide kZones[] = {DockSide::Start, DockSide::End, DockSide::Top, DockSide::Bottom, DockSide::Center};
    return DockPlacement<P>{SplitPlacement{kZones[static_cast<std::uint8_t>(side)]}};
  }
  if (side == DropSide::Top || side == DropSide::Bottom)
    return DockPlacement<P>{GroupPlacement{side == DropSide::Bottom, std::nullopt}};
  const TreePath* path = nullptr;
  if (const auto* in_node = std::get_if<InNode>(&*location)) path = &in_node->path;
  else if (const auto* in_column = std::get_if<InColumn>(&*location)) path = &in_column->path;
  if (path == nullptr) return R(std::unexpect, DockError::UnsupportedPlacement);
  if (!layout.root) return R(std::unexpect, DockError::MissingDestination);
  const Node<P>* node = node_at(*layout.root, *path);
  const auto* docked = node == nullptr ? nullptr : std::get_if<Dock<P>>(&node->value);
  if (docked == nullptr) return R(std::unexpect, DockError::MissingDestination);
  const bool on_end = docked->side == DockEdge::End;
  const bool right = side == DropSide::Right;
  return DockPlacement<P>{ColumnPlacement{on_end != right}};
}

}  // namespace tessaphon::behavior::dock
