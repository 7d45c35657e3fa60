#include "tessaphon/desktop_ui/docking/panel_visibility.hpp"

#include <algorithm>
#include <vector>

#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/desktop_ui/docking/layout_rules.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

namespace edit = dock::edit;

// The side panels' edge and width, as the default layouts have them.
struct SideDock {
  dock::DockEdge edge;
  float width;
};
std::optional<SideDock> side_dock_of(Panel panel) {
  if (panel == Panel::Tracks) return SideDock{dock::DockEdge::Start, 168.0F};
  if (panel == Panel::Clips) return SideDock{dock::DockEdge::End, 230.0F};
  return std::nullopt;
}

// The edits that put a panel at its default place; an Activate follows them. The panel is first
// opened beside the document view, which every valid layout docks: the model opens a panel
// without an anchor only into an empty layout or beside a docked group that takes it, and a
// layout whose other panels all float has none.
std::vector<Action> default_place(Panel panel) {
  const auto beside_canvas = [&](dock::DockSide side) {
    return Action{edit::OpenAt<Panel>{panel, Panel::Canvas, dock::SplitPlacement{side}}};
  };
  if (const auto side = side_dock_of(panel)) {
    const auto zone = side->edge == dock::DockEdge::Start ? dock::DockSide::Start : dock::DockSide::End;
    return {beside_canvas(zone), edit::MovePanel<Panel>{panel, dock::target::NewDock{side->edge}},
            edit::ResizeColumn<Panel>{panel, side->width}};
  }
  if (panel == Panel::Memory)
    return {beside_canvas(dock::DockSide::End), edit::Float<Panel>{panel, dock::Rect{160, 120, 640, 400}}};
  if (panel == Panel::History)
    return {beside_canvas(dock::DockSide::End), edit::Float<Panel>{panel, dock::Rect{680, 120, 940, 420}}};
  return {beside_canvas(dock::DockSide::Bottom)};
}

// The first panel of the first side dock on `edge` that holds one, met by a walk that takes
// every split's first child before its second. Validated trees are at most 64 levels deep.
std::optional<Panel> first_in_dock(const Node& node, dock::DockEdge edge) {
  if (const auto* split = std::get_if<dock::Split<Panel>>(&node.value)) {
    if (auto found = first_in_dock(*split->first, edge)) return found;
    return first_in_dock(*split->second, edge);
  }
  const auto* docked = std::get_if<dock::Dock<Panel>>(&node.value);
  if (docked == nullptr || docked->side != edge) return std::nullopt;
  for (const auto& column : docked->columns)
    for (const auto& group : column.groups)
      if (!group.panels.empty()) return group.panels.front();
  return std::nullopt;
}

const dock::LocatedPanel<Panel>* hidden_entry(const Workspace& layout, Panel panel) {
  for (const auto& entry : layout.hidden)
    if (entry.first == panel) return &entry;
  return nullptr;
}

// Whether a hidden panel can go back to a remembered place: its own, or, along the chain of
// hidden anchors, the place of an anchor it was closed beside. The chain stops at a place
// without anchor, at an anchor that is not hidden and at one already met.
bool restorable(const Workspace& layout, Panel panel) {
  const auto* own = hidden_entry(layout, panel);
  if (own == nullptr) return false;
  std::vector<Location> candidates{own->second};
  std::vector<Panel> met{panel};
  while (candidates.back().anchor) {
    const Panel anchor = *candidates.back().anchor;
    if (std::find(met.begin(), met.end(), anchor) != met.end()) break;
    const auto* entry = hidden_entry(layout, anchor);
    if (entry == nullptr) break;
    met.push_back(anchor);
    candidates.push_back(entry->second);
  }
  if (own->second.group)
    for (auto& candidate : candidates) candidate.group = own->second.group;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    Saved trial = layout.layout;
    const auto restored = dock::restore_panel_at(trial, panel, *it);
    if (restored) return true;
    if (restored.error() != behavior::DockError::MissingDestination) return false;
  }
  return false;
}

std::optional<std::string> show_at_default(Workspace& copy, Panel panel) {
  const std::vector<Action> edits = default_place(panel);
  if (auto r = dock::apply_dock_edits(copy, std::span<const Action>(edits), false); !r) return dock_error_text(r.error());
  if (auto r = dock::apply_dock_edit(copy, Action{edit::Activate<Panel>{panel}}, false); !r)
    return dock_error_text(r.error());
  return std::nullopt;
}

std::optional<std::string> show(Workspace& copy, Panel panel) {
  if (const auto side = side_dock_of(panel); side && copy.layout.root) {
    if (const auto anchor = first_in_dock(*copy.layout.root, side->edge)) {
      if (auto r = dock::set_panel_shown(copy, panel, true, anchor, false); !r) return dock_error_text(r.error());
      return std::nullopt;
    }
  }
  if (restorable(copy, panel)) {
    Workspace attempt = copy;
    if (dock::set_panel_shown(attempt, panel, true, std::optional<Panel>{}, false)) {
      copy = std::move(attempt);
      return std::nullopt;
    }
  }
  return show_at_default(copy, panel);
}

}  // namespace

std::optional<std::string> set_panel_shown(Workspace& layout, Panel panel, bool wanted) {
  if (dock::workspace_contains_panel(layout, panel) == wanted) return std::nullopt;
  if (auto broken = check_dock_layout(layout)) return broken;
  Workspace copy = layout;
  if (!wanted) {
    if (auto r = dock::apply_dock_edit(copy, Action{edit::Close<Panel>{panel}}, false); !r)
      return dock_error_text(r.error());
  } else if (auto refused = show(copy, panel)) {
    return refused;
  }
  if (auto broken = check_dock_layout(copy)) return broken;
  layout = std::move(copy);
  return std::nullopt;
}

std::optional<std::string> sync_panel_visibility(Workspace& layout, const UiState& state, bool edit_window) {
  const std::pair<Panel, bool> shared[] = {{Panel::Tracks, state.show_tracks_list},
                                           {Panel::Memory, state.show_memory_locations},
                                           {Panel::History, state.show_undo_history}};
  for (const auto& [panel, wanted] : shared)
    if (auto refused = set_panel_shown(layout, panel, wanted)) return refused;
  if (!edit_window) return std::nullopt;
  if (auto refused = set_panel_shown(layout, Panel::Clips, state.show_clip_list)) return refused;
  return set_panel_shown(layout, Panel::Midi, state.show_midi_editor);
}

void refresh_visibility_members(const Workspace& layout, UiState& state, bool edit_window) {
  const auto placed = [&](Panel p) { return dock::workspace_contains_panel(layout, p); };
  state.show_tracks_list = placed(Panel::Tracks);
  state.show_memory_locations = placed(Panel::Memory);
  state.show_undo_history = placed(Panel::History);
  if (!edit_window) return;
  state.show_clip_list = placed(Panel::Clips);
  state.show_midi_editor = placed(Panel::Midi);
}

}  // namespace tessaphon::desktop_ui::docking
