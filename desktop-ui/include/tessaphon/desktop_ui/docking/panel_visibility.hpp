#pragma once
// Keeping a main window's layout in step with the UI state's "show_" members: a panel shown
// again goes back where it was closed when that place still exists, else to a fixed default
// place; a panel hidden remembers where it was.
#include <optional>
#include <string>

#include "tessaphon/desktop_ui/docking/panel.hpp"
#include "tessaphon/desktop_ui/ui_state.hpp"

namespace tessaphon::desktop_ui::docking {

// Makes the panel placed exactly when `wanted`; on a refusal the layout is as it was. Asking
// for what already holds changes nothing and succeeds, even for a layout that breaks a rule.
std::optional<std::string> set_panel_shown(Workspace& layout, Panel panel, bool wanted);

// Tracks, memory locations and undo history after their members; for the Edit window also the
// clip list and the MIDI editor. Stops at the first refusal; the next call starts over.
std::optional<std::string> sync_panel_visibility(Workspace& layout, const UiState& state, bool edit_window);

// The members read back from the layout: each is whether its panel is placed. The Mix window
// governs only the panels it can hold.
void refresh_visibility_members(const Workspace& layout, UiState& state, bool edit_window);

}  // namespace tessaphon::desktop_ui::docking
