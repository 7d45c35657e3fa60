#pragma once
// The frame a dock area draws while a drag hovers a dock target: where the dragged panels would
// sit once the previewed layout is laid out. The area's frame records and its layout code are
// handed in, so that this stays a pure function of what the area knows this frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "tessaphon/desktop_ui/docking/drop.hpp"
#include "tessaphon/desktop_ui/docking/panel.hpp"
#include "tessaphon/desktop_ui/docking/visible_view.hpp"

namespace tessaphon::desktop_ui::docking {

// What a dock area shows: the docked layout, one floating window, or neither.
struct DockedArea {};
struct FloatingArea {
  std::uint64_t id = 0;
};
using DropAreaKind = std::variant<std::monostate, DockedArea, FloatingArea>;

// One node of a laid-out tree; `node` points into the tree handed to the layout.
struct LaidOutNode {
  const Node* node = nullptr;
  dock::Rect rect;
};

struct DropPreviewContext {
  DropAreaKind kind;
  VisibilityFilter filter;
  std::optional<Panel> maximized;  // only the node holding it is shown
  bool right_to_left = false;
  std::optional<dock::Rect> area_rect;  // the area's rectangle recorded in this frame
  // The tab row recorded in this frame for a tab group (its panels), if any.
  std::function<std::optional<dock::Rect>(std::span<const Panel>)> tab_row_rect;
  // The tree laid out in a rectangle, nodes in layout order.
  std::function<std::vector<LaidOutNode>(const Node&, dock::Rect, bool right_to_left)> layout_tree;
  // The rectangle of each column of a side dock laid out in the dock's rectangle.
  std::function<std::vector<dock::Rect>(const dock::Dock<Panel>&, dock::Rect)> layout_columns;
  // The rectangle of each group of a column laid out in the column's rectangle.
  std::function<std::vector<dock::Rect>(const Column&, dock::Rect)> layout_groups;
  // Whether a panel reports a fixed positive size (a stepped column then has no preview).
  std::function<bool(Panel)> fixed_size;
};

// The part of a layout a dock area shows under its filter and maximised panel.
Saved visible_layout(const Saved& layout, const VisibilityFilter& filter, std::optional<Panel> maximized);

// The rectangle to preview for a drop that resolved to `preview`, or none when nothing sensible
// can be shown.
std::optional<dock::Rect> drop_preview_rect(const DropPreviewContext& context, const Workspace& workspace,
                                            const DropTarget<Panel>& target, const DragSource<Panel>& source,
                                            const Saved& preview);

}  // namespace tessaphon::desktop_ui::docking
