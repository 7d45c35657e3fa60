#pragma once
// The frame a dock area draws while a drag hovers a dock target: where the dragged panels would
// sit once the previewed layout is laid out, from the rectangles recorded in this frame.
#include <cstdint>
#include <optional>
#include <span>

#include "tessaphon/desktop_ui/docking/drop.hpp"
#include "tessaphon/desktop_ui/docking/float_drop.hpp"
#include "tessaphon/desktop_ui/docking/panel.hpp"
#include "tessaphon/desktop_ui/docking/visible_view.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_patterns/dock_area.hpp"

namespace tessaphon::desktop_ui::docking {

using DockAreaContext = ui_patterns::DockAreaContext<Panel, VisibilityFilter, FloatDefaults<Panel>>;

// The key under which a tab strip records the tab row of a tab group (its panels, in order) with
// the dock area's id.
std::uint64_t tab_row_key(std::span<const Panel> group);

// The rectangle to preview for a drop that resolved to `preview`, or none when nothing sensible
// can be shown.
std::optional<dock::Rect> drop_preview_rect(gui::Context& ctx, const DockAreaContext& area,
                                            const DropTarget<Panel>& target, const DragSource<Panel>& source,
                                            const Saved& preview);

}  // namespace tessaphon::desktop_ui::docking
