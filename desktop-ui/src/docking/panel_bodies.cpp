#include "tessaphon/desktop_ui/docking/panel_bodies.hpp"

#include <algorithm>
#include <string>

#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/frame_guard.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/text_layout.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

// The bodies drawn until the lists, editors and views that fill these panels are built: each a
// heading on the panel's body.
void heading_body(ui_contract::DockBodyArea& area, std::string_view heading) {
  if (area.rect.width() <= 8.0F || area.rect.height() <= 0.0F) return;
  auto galley = ui_contract::dock_area_label(area.ctx, area.layer.id, tr_ui_text(heading), 11.0F,
                                            {0.6F, 0.6F, 0.62F, 1.0F}, area.rect.width() - 8.0F);
  area.ctx.paint_add(area.layer, area.rect,
                     gui::shape::Text{{area.rect.min.x + 4.0F, area.rect.min.y + 4.0F}, std::move(galley), {}, 0.0F});
}

void clips_panel_body(ui_contract::DockBodyArea& area) { heading_body(area, "CLIPS"); }
void tracks_panel_body(ui_contract::DockBodyArea& area) { heading_body(area, "TRACKS"); }
void memory_panel_body(ui_contract::DockBodyArea& area) { heading_body(area, "Memory Locations"); }
void undo_history_body(ui_contract::DockBodyArea& area) { heading_body(area, "Undo History"); }
void midi_editor_body(ui_contract::DockBodyArea& area) { heading_body(area, "MIDI Editor"); }
void edit_session_view(ui_contract::DockBodyArea& area) { heading_body(area, "Edit"); }
void mix_session_view(ui_contract::DockBodyArea& area) { heading_body(area, "Mix"); }

gui::Rgba session_background(const UiState& state) {
  if (state.theme == ThemeMode::Light) return {184.0F / 255.0F, 186.0F / 255.0F, 190.0F / 255.0F, 1.0F};
  return {30.0F / 255.0F, 30.0F / 255.0F, 30.0F / 255.0F, 1.0F};
}

bool inside(gui::Rect r, gui::Vec2 p) { return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y; }

}  // namespace

gui::Vec2 midi_editor_content_size(gui::Vec2 available) {
  return {std::max(available.x, kMidiEditorMinimum.x), std::max(available.y, kMidiEditorMinimum.y)};
}

gui::Id session_view_id(bool edit_window) {
  return gui::id_combine(gui::id_from_str("tessaphon-session-view"), edit_window ? 1 : 0);
}

void PanelBodies::panel_body(const Panel& panel, ui_contract::DockBodyArea& area) {
  switch (panel) {
    case Panel::Canvas: return;  // the document view draws it
    case Panel::Tracks: return tracks_panel_body(area);
    case Panel::Clips: return clips_panel_body(area);
    case Panel::Midi: {
      // Drawn into a content area of at least the minimum size, clipped to the panel: a scroll
      // area's view of it.
      const gui::Vec2 size = midi_editor_content_size(area.rect.size());
      ui_contract::DockBodyArea content{area.ctx, area.layer, {area.rect.min, {area.rect.min.x + size.x, area.rect.min.y + size.y}}};
      return midi_editor_body(content);
    }
    case Panel::Memory: return memory_panel_body(area);
    case Panel::History: return undo_history_body(area);
  }
}

std::optional<gui::Vec2> PanelBodies::document_view(std::span<const Panel> panels, std::optional<gui::Rect> body,
                                                    ui_contract::DockBodyArea& area) {
  return session_view_host(*this, panels, body, area);
}

std::optional<gui::Vec2> session_view_host(PanelBodies& bodies, std::span<const Panel> panels,
                                           std::optional<gui::Rect> body, ui_contract::DockBodyArea& area) {
  if (!body || panels.empty() || std::find(panels.begin(), panels.end(), Panel::Canvas) == panels.end())
    return std::nullopt;
  const bool edit_window = bodies.edit_window();
  AppState& app = bodies.app();
  gui::Context& ctx = area.ctx;
  const gui::Id id = session_view_id(edit_window);
  const gui::Rect rect = *body;
  ctx.register_widget(gui::WidgetRect{id, rect, rect, gui::Sense{true, true, true}, true});
  gui::shape::Rectangle fill;
  fill.rect = rect;
  fill.fill = session_background(app.ui_state);
  ctx.paint_add(area.layer, rect, fill);
  ui_contract::DockBodyArea view{ctx, area.layer, rect};
  if (edit_window) edit_session_view(view);
  else mix_session_view(view);

  SessionViewRecord& record = edit_window ? app.dock_area.edit_view : app.dock_area.mix_view;
  const auto pointer = ctx.pointer_pos();
  record.present = true;
  record.pass = ctx.pass_nr();
  record.hovered = pointer && inside(rect, *pointer);
  record.clicked = record.hovered && ctx.clicked(gui::PointerButton::Primary);
  if (record.clicked) ctx.focus_give(id, gui::EventFilter{});
  const auto focus = ctx.focus();
  record.focused = focus.focused && *focus.focused == id;
  return rect.size();
}

}  // namespace tessaphon::desktop_ui::docking
