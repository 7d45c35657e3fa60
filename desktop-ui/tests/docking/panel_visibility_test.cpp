#include "tessaphon/desktop_ui/docking/panel_visibility.hpp"

#include <gtest/gtest.h>

#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/layout_rules.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using tessaphon::desktop_ui::UiState;

namespace {

void apply(dk::Workspace& w, dk::Action action) {
  const auto r = d::apply_dock_edit(w, action, false);
  ASSERT_TRUE(r) << tessaphon::behavior::to_text(r.error());
}

// The floating window that holds the panel, if any.
const dk::FloatingWindow* window_of(const dk::Workspace& w, Panel panel) {
  for (const auto& window : w.layout.floating)
    for (const auto& group : window.column.groups)
      for (const Panel p : group.panels)
        if (p == panel) return &window;
  return nullptr;
}

// The side docks of the tree on `edge`, each as its panels.
std::vector<std::vector<Panel>> docks_on(const dk::Node& node, d::DockEdge edge) {
  std::vector<std::vector<Panel>> out;
  if (const auto* split = std::get_if<d::Split<Panel>>(&node.value)) {
    for (const dk::Node* child : {&*split->first, &*split->second}) {
      auto more = docks_on(*child, edge);
      out.insert(out.end(), more.begin(), more.end());
    }
  } else if (const auto* docked = std::get_if<d::Dock<Panel>>(&node.value); docked && docked->side == edge) {
    std::vector<Panel> panels;
    for (const auto& c : docked->columns)
      for (const auto& g : c.groups) panels.insert(panels.end(), g.panels.begin(), g.panels.end());
    out.push_back(panels);
  }
  return out;
}

}  // namespace

TEST(PanelVisibility, AskingForWhatHoldsChangesNothingEvenOnABrokenLayout) {
  dk::Workspace broken = d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas, Panel::Tracks}));
  ASSERT_TRUE(dk::check_dock_layout(broken));
  const auto before = broken.layout;
  EXPECT_EQ(dk::set_panel_shown(broken, Panel::Tracks, true), std::nullopt);
  EXPECT_EQ(dk::set_panel_shown(broken, Panel::History, false), std::nullopt);
  EXPECT_TRUE(broken.layout == before);
  // Any real change is checked first.
  EXPECT_EQ(dk::set_panel_shown(broken, Panel::History, true), "The document view cannot share a tab group");
  EXPECT_TRUE(broken.layout == before);
}

TEST(PanelVisibility, AHiddenPanelComesBackWhereItWasClosed) {
  dk::Workspace w = dk::default_edit_layout();
  apply(w, d::edit::MoveFloating<Panel>{Panel::Memory, {300, 300, 500, 450}, std::nullopt});
  ASSERT_EQ(dk::set_panel_shown(w, Panel::Memory, false), std::nullopt);
  EXPECT_EQ(window_of(w, Panel::Memory), nullptr);
  ASSERT_EQ(w.hidden.size(), 1U);
  ASSERT_EQ(dk::set_panel_shown(w, Panel::Memory, true), std::nullopt);
  const auto* window = window_of(w, Panel::Memory);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->rect == (d::Rect{300, 300, 500, 450}));
  EXPECT_TRUE(w.hidden.empty());
}

TEST(PanelVisibility, ShownPanelsFindTheirDefaultPlaces) {
  // Tracks joins a start-edge dock that holds the clip list, beside it, without a new dock.
  dk::Workspace w = dk::default_edit_layout();
  apply(w, d::edit::Close<Panel>{Panel::Tracks});
  w.hidden.clear();
  apply(w, d::edit::MovePanel<Panel>{Panel::Clips, d::target::NewDock{d::DockEdge::Start}});
  ASSERT_EQ(dk::set_panel_shown(w, Panel::Tracks, true), std::nullopt);
  auto starts = docks_on(*w.layout.root, d::DockEdge::Start);
  ASSERT_EQ(starts.size(), 1U);
  EXPECT_EQ(starts[0].size(), 2U);

  // Without a start dock and never hidden, tracks gets a new start dock 168 wide of its own.
  dk::Workspace bare = dk::default_mix_layout();
  apply(bare, d::edit::Close<Panel>{Panel::Tracks});
  bare.hidden.clear();
  ASSERT_EQ(dk::set_panel_shown(bare, Panel::Tracks, true), std::nullopt);
  starts = docks_on(*bare.layout.root, d::DockEdge::Start);
  ASSERT_EQ(starts.size(), 1U);
  EXPECT_EQ(starts[0], std::vector<Panel>{Panel::Tracks});
  const auto* start = std::get_if<d::Dock<Panel>>(&d::node_at(*bare.layout.root, {0})->value);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->columns[0].width, 168.0F);

  // The MIDI editor without a remembered place goes below the canvas.
  dk::Workspace edit = dk::default_edit_layout();
  apply(edit, d::edit::Close<Panel>{Panel::Midi});
  edit.hidden.clear();
  ASSERT_EQ(dk::set_panel_shown(edit, Panel::Midi, true), std::nullopt);
  const auto midi_at = d::find_panel_location(edit.layout, Panel::Midi);
  const auto canvas_at = d::find_panel_location(edit.layout, Panel::Canvas);
  ASSERT_TRUE(midi_at && canvas_at);
  auto midi_path = std::get<d::InNode>(*midi_at).path;
  auto canvas_path = std::get<d::InNode>(*canvas_at).path;
  ASSERT_EQ(midi_path.back(), 1);
  ASSERT_EQ(canvas_path.back(), 0);
  midi_path.pop_back();
  canvas_path.pop_back();
  EXPECT_EQ(midi_path, canvas_path);
  EXPECT_EQ(std::get<d::Split<Panel>>(d::node_at(*edit.layout.root, midi_path)->value).axis, d::Axis::Y);
}

TEST(PanelVisibility, AChainOfHiddenAnchorsStopsAtALoop) {
  // midi was closed beside memory, memory beside history, and history, in a floating window,
  // beside memory again: the walk stops there and history's floating place is used for midi.
  dk::Workspace w = dk::default_edit_layout();
  for (Panel p : {Panel::Midi, Panel::Memory, Panel::History}) apply(w, d::edit::Close<Panel>{p});
  w.hidden.clear();
  dk::Location midi_at;
  midi_at.anchor = Panel::Memory;
  midi_at.placement = d::TabPlacement<Panel>{};
  dk::Location memory_at;
  memory_at.anchor = Panel::History;
  memory_at.placement = d::TabPlacement<Panel>{};
  dk::Location history_at;
  history_at.anchor = Panel::Memory;
  history_at.floating = d::Rect{40, 50, 240, 250};
  w.hidden = {{Panel::Midi, midi_at}, {Panel::Memory, memory_at}, {Panel::History, history_at}};
  ASSERT_EQ(dk::check_dock_layout(w), std::nullopt);
  ASSERT_EQ(dk::set_panel_shown(w, Panel::Midi, true), std::nullopt);
  const auto* window = window_of(w, Panel::Midi);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->rect == (d::Rect{40, 50, 240, 250}));
}

TEST(PanelVisibility, SyncFollowsTheMembersAndLeavesEditPanelsOutOfTheMixWindow) {
  UiState state;
  state.show_midi_editor = true;
  state.show_undo_history = true;
  state.show_tracks_list = false;
  dk::Workspace mix = dk::default_mix_layout();
  ASSERT_EQ(dk::sync_panel_visibility(mix, state, false), std::nullopt);
  EXPECT_FALSE(d::workspace_contains_panel(mix, Panel::Midi));
  EXPECT_FALSE(d::workspace_contains_panel(mix, Panel::Tracks));
  EXPECT_FALSE(d::workspace_contains_panel(mix, Panel::Memory));
  EXPECT_TRUE(d::workspace_contains_panel(mix, Panel::History));
  EXPECT_EQ(dk::check_mix_layout(mix), std::nullopt);

  UiState read_back;
  read_back.show_clip_list = false;  // the Mix window leaves the Edit-only members alone
  dk::refresh_visibility_members(mix, read_back, false);
  EXPECT_FALSE(read_back.show_tracks_list);
  EXPECT_FALSE(read_back.show_memory_locations);
  EXPECT_TRUE(read_back.show_undo_history);
  EXPECT_FALSE(read_back.show_clip_list);
}
