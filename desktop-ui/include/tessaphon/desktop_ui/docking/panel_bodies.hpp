#pragma once
// What the dock area asks the application to draw: each ordinary panel's body, and the session
// view (the Edit window's timeline, the Mix window's strips) in the tab group of the canvas.
#include <optional>
#include <span>

#include "tessaphon/desktop_ui/docking/panel.hpp"
#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/id.hpp"
#include "tessaphon/ui_contract/app_dock_area.hpp"

namespace tessaphon::desktop_ui {
struct AppState;
}

namespace tessaphon::desktop_ui::docking {

// The MIDI editor is never given less than this; a smaller panel scrolls over it.
inline constexpr gui::Vec2 kMidiEditorMinimum{420.0F, 260.0F};

// The size the MIDI editor is drawn at in a panel body of `available` size.
gui::Vec2 midi_editor_content_size(gui::Vec2 available);

// The session view's id, apart for the two windows so each keeps its own toolkit state.
gui::Id session_view_id(bool edit_window);

// Lives for one dock area call.
class PanelBodies final : public ui_contract::DockAreaBodies<Panel> {
 public:
  PanelBodies(AppState& app, bool edit_window) : app_(app), edit_window_(edit_window) {}
  void panel_body(const Panel& panel, ui_contract::DockBodyArea& area) override;
  std::optional<gui::Vec2> document_view(std::span<const Panel> panels, std::optional<gui::Rect> body,
                                         ui_contract::DockBodyArea& area) override;
  AppState& app() { return app_; }
  bool edit_window() const { return edit_window_; }

 private:
  AppState& app_;
  bool edit_window_;
};

// Draws the window's session view over the group's body when the group holds the document view,
// claims the rectangle for it and updates the window's session view record; the size used.
std::optional<gui::Vec2> session_view_host(PanelBodies& bodies, std::span<const Panel> panels,
                                           std::optional<gui::Rect> body, ui_contract::DockBodyArea& area);

}  // namespace tessaphon::desktop_ui::docking
