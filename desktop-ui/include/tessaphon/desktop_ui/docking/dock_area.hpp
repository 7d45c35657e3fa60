#pragma once
// The dock area of a main window, once per frame: the layout is checked and repaired, kept in
// step with the "show_" members, drawn through the UI framework's dock area with the panel
// bodies and the session view, and the requests of the user's gestures are applied after it.
#include <functional>
#include <optional>
#include <string>

#include "tessaphon/desktop_ui/docking/dock_request.hpp"
#include "tessaphon/desktop_ui/ui_state.hpp"
#include "tessaphon/ui_contract/app_dock_area.hpp"

namespace tessaphon::gui {
class Context;
}

namespace tessaphon::desktop_ui::docking {

using DockAreaRequests = ui_contract::DockAreaRequests<DockRequest>;

// What draws the area and gives the requests of its pass: the framework's dock area, unless a
// test hands in another.
using DockAreaRunner = std::function<DockAreaRequests(
    gui::Context& ctx, gui::Id id, const std::shared_ptr<const Workspace>& snapshot, std::vector<std::string>& titles,
    ui_contract::DockAreaBodies<Panel>& bodies)>;

// Once per frame for each main window drawn. The layout taken out of the UI state for the pass is
// put back however the pass ends, a failing one included.
void show_dock_area(AppState& app, gui::Context& ctx, bool edit_window, const DockAreaRunner& runner = {});

// Cascades the floating windows of the window the UI state names from (32, 80), 28 points apart,
// sizes kept. Nothing or the refusal sentence.
std::optional<std::string> cascade_floating_windows(AppState& app);

// Before a new state replaces the running one: a repaint when either of its layouts differs.
void repaint_if_layouts_changed(AppState& app, const UiState& next);

}  // namespace tessaphon::desktop_ui::docking
