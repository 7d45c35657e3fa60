#include "tessaphon/desktop_ui/docking/dock_area.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/layout_rules.hpp"
#include "tessaphon/desktop_ui/docking/panel_bodies.hpp"
#include "tessaphon/desktop_ui/docking/panel_visibility.hpp"
#include "tessaphon/desktop_ui/frame_guard.hpp"
#include "tessaphon/gui/context.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

constexpr std::array<std::string_view, kPanelCount> kEnglishTitles = {
    "Session", "Tracks and Groups", "Clips", "MIDI Editor", "Memory Locations", "Undo History"};

// The window's rules: the Edit window's, and for the Mix window no clip list or MIDI editor.
std::optional<std::string> window_rules(const Workspace& layout, bool edit_window) {
  return edit_window ? check_dock_layout(layout) : check_mix_layout(layout);
}

Workspace default_layout(bool edit_window) { return edit_window ? default_edit_layout() : default_mix_layout(); }

void refresh_titles(PanelTitles& titles) {
  std::vector<std::string> fresh;
  fresh.reserve(kEnglishTitles.size());
  for (const auto english : kEnglishTitles) fresh.push_back(tr_ui_text(english));
  if (fresh == titles.titles) return;
  titles.titles = std::move(fresh);
  ++titles.changes;
}

// A read-only copy that keeps the layout's identity and revision, so that an unchanged layout
// is recognised without comparing its content.
std::shared_ptr<const Workspace> snapshot_of(const Workspace& layout) {
  auto copy = std::make_shared<Workspace>(layout);
  copy->instance_id = layout.instance_id;
  copy->revision = layout.revision;
  return copy;
}

// The window's layout, taken out of the UI state for the frame's pass. Whatever way the pass
// ends, a failing frame step included, the layout goes back in: left out, the default layout
// standing in for it would be saved over the user's at exit.
class TakenLayout {
 public:
  TakenLayout(Workspace& slot, bool edit_window) : slot_(slot), layout_(std::move(slot)) {
    slot_ = default_layout(edit_window);
  }
  TakenLayout(const TakenLayout&) = delete;
  TakenLayout& operator=(const TakenLayout&) = delete;
  ~TakenLayout() { slot_ = std::move(layout_); }
  Workspace& layout() { return layout_; }

 private:
  Workspace& slot_;
  Workspace layout_;
};

DockAreaRequests run_framework_area(gui::Context& ctx, gui::Id id, const std::shared_ptr<const Workspace>& snapshot,
                                    std::vector<std::string>& titles, ui_contract::DockAreaBodies<Panel>& bodies) {
  return ui_contract::show_app_dock_area<Panel, DockRequest>(ctx, id, snapshot, titles, bodies);
}

}  // namespace

void show_dock_area(AppState& app, gui::Context& ctx, bool edit_window, const DockAreaRunner& runner) {
  app.dock_area.context = &ctx;
  UiState& state = app.ui_state;
  DockAreaRequests requests;
  {
    TakenLayout taken(edit_window ? state.docking : state.mix_docking, edit_window);
    Workspace& layout = taken.layout();
    const Workspace before = layout;
    auto broken = window_rules(layout, edit_window);
    if (!broken) broken = sync_panel_visibility(layout, state, edit_window);
    if (broken) {
      state.status = tr_ui_format("Panel layout could not be restored: {error}", {{"error", *broken}});
      layout = default_layout(edit_window);
      (void)sync_panel_visibility(layout, state, edit_window);
    }
    if (!same_layout(layout, before)) request_dock_repaint(app);

    refresh_titles(app.dock_area.titles);
    auto& snapshot = edit_window ? app.dock_area.edit_snapshot : app.dock_area.mix_snapshot;
    if (!snapshot || !same_layout(*snapshot, layout)) snapshot = snapshot_of(layout);

    PanelBodies bodies(app, edit_window);
    const gui::Id id = gui::id_combine(gui::id_from_str("tessaphon-docking"), edit_window ? 1 : 0);
    requests = runner ? runner(ctx, id, snapshot, app.dock_area.titles.titles, bodies)
                      : run_framework_area(ctx, id, snapshot, app.dock_area.titles.titles, bodies);

    (void)sync_panel_visibility(layout, state, edit_window);
    refresh_visibility_members(layout, state, edit_window);
  }
  for (auto* list : {&requests.first, &requests.second})
    for (const DockRequest& request : *list)
      if (auto applied = apply_dock_request(app, request, edit_window); !applied)
        state.status = tr_ui_format("Panel move was not applied: {error}", {{"error", applied.error()}});
}

std::optional<std::string> cascade_floating_windows(AppState& app) {
  const bool edit_window = app.ui_state.window != MainWindow::Mix;
  Workspace& live = edit_window ? app.ui_state.docking : app.ui_state.mix_docking;
  Workspace copy = live;
  if (auto broken = window_rules(copy, edit_window)) return broken;
  std::vector<std::pair<Panel, dock::Rect>> windows;
  for (const auto& window : copy.layout.floating) {
    for (const auto& group : window.column.groups) {
      if (group.panels.empty()) continue;
      windows.emplace_back(group.panels.front(), window.rect);
      break;
    }
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& [panel, rect] = windows[i];
    const float x = 32.0F + 28.0F * static_cast<float>(i);
    const float y = 80.0F + 28.0F * static_cast<float>(i);
    const dock::Rect moved{x, y, x + (rect.max_x - rect.min_x), y + (rect.max_y - rect.min_y)};
    if (auto refused = apply_dock_action(copy, dock::edit::MoveFloating<Panel>{panel, moved, std::nullopt}))
      return refused;
  }
  if (!same_layout(copy, live)) request_dock_repaint(app);
  live = std::move(copy);
  return std::nullopt;
}

void repaint_if_layouts_changed(AppState& app, const UiState& next) {
  if (!same_layout(app.ui_state.docking, next.docking)) request_dock_repaint(app);
  if (!same_layout(app.ui_state.mix_docking, next.mix_docking)) request_dock_repaint(app);
}

}  // namespace tessaphon::desktop_ui::docking
