#include "tessaphon/desktop_ui/docking/default_layouts.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

Column one_panel_column(Panel panel, std::optional<float> width) {
  Column c;
  c.groups.push_back(Group{{panel}, 0, false, {}, {}, {}});
  c.width = width;
  return c;
}

// Memory locations and undo history in windows of their own, shared by both main windows.
std::vector<FloatingWindow> default_floating_windows() {
  std::vector<FloatingWindow> floating;
  floating.push_back(FloatingWindow{1, one_panel_column(Panel::Memory, std::nullopt), {160, 120, 640, 400}, {}, {}});
  floating.push_back(FloatingWindow{2, one_panel_column(Panel::History, std::nullopt), {680, 120, 940, 420}, {}, {}});
  return floating;
}

}  // namespace

Workspace default_edit_layout() {
  using dock::Axis;
  using dock::SplitSize;
  Node start{dock::Dock<Panel>{dock::DockEdge::Start, {one_panel_column(Panel::Tracks, 168.0F)}}};
  Node end{dock::Dock<Panel>{dock::DockEdge::End, {one_panel_column(Panel::Clips, 230.0F)}}};
  Node centre = dock::split_node(Axis::Y, SplitSize::fixed_second(348.0F), dock::tabs_node<Panel>({Panel::Canvas}),
                                 dock::tabs_node<Panel>({Panel::Midi}));
  Node root = dock::split_node(Axis::X, SplitSize::fixed_first(168.0F), std::move(start),
                               dock::split_node(Axis::X, SplitSize::fixed_second(230.0F), std::move(centre), std::move(end)));
  return dock::make_workspace<Panel>(std::move(root), default_floating_windows());
}

Workspace default_mix_layout() {
  using dock::Axis;
  using dock::SplitSize;
  Node start{dock::Dock<Panel>{dock::DockEdge::Start, {one_panel_column(Panel::Tracks, 168.0F)}}};
  Node root = dock::split_node(Axis::X, SplitSize::fixed_first(168.0F), std::move(start),
                               dock::tabs_node<Panel>({Panel::Canvas}));
  return dock::make_workspace<Panel>(std::move(root), default_floating_windows());
}

}  // namespace tessaphon::desktop_ui::docking
