#include "tessaphon/desktop_ui/docking/visible_view.hpp"

#include "tessaphon/base/sip_hash.hpp"

namespace tessaphon::desktop_ui::docking {

std::uint64_t panel_key_hash(Panel panel) {
  base::SipHasher13 hasher(0, 0);
  hasher.write_u64(static_cast<std::uint64_t>(panel));
  return hasher.finish();
}

bool panel_kept(const VisibilityFilter& filter, Panel panel) {
  switch (filter.mode) {
    case VisibilityFilter::Mode::All: return true;
    case VisibilityFilter::Mode::Only: return filter.keep && filter.keep(panel);
    case VisibilityFilter::Mode::OnlyOr:
      return (filter.keep && filter.keep(panel)) ||
             (filter.remembered != nullptr && filter.remembered->contains(panel_key_hash(panel)));
  }
  return true;
}

bool node_has_visible(const Node& node, const VisibilityFilter& filter) {
  std::vector<Panel> panels;
  dock::collect_panels(node, panels);
  return std::any_of(panels.begin(), panels.end(), [&](Panel p) { return panel_kept(filter, p); });
}

namespace {
// The kept panels, with the active one followed to its new index or reset to the first.
std::optional<std::pair<std::vector<Panel>, std::uint64_t>> kept_tabs(const std::vector<Panel>& panels,
                                                                       std::uint64_t active, const VisibilityFilter& f) {
  std::vector<Panel> kept;
  std::uint64_t new_active = 0;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (!panel_kept(f, panels[i])) continue;
    if (i == active) new_active = kept.size();
    kept.push_back(panels[i]);
  }
  if (kept.empty()) return std::nullopt;
  return std::pair{std::move(kept), new_active};
}
}  // namespace

std::optional<Group> filter_group(const Group& group, const VisibilityFilter& filter) {
  auto kept = kept_tabs(group.panels, group.active, filter);
  if (!kept) return std::nullopt;
  Group out = group;
  out.panels = std::move(kept->first);
  out.active = kept->second;
  return out;
}

std::optional<Column> filter_column(const Column& column, const VisibilityFilter& filter) {
  Column out = column;
  out.groups.clear();
  for (const auto& g : column.groups)
    if (auto kept = filter_group(g, filter)) out.groups.push_back(std::move(*kept));
  if (out.groups.empty()) return std::nullopt;
  return out;
}

std::optional<Node> filter_dock_node(const Node& node, const dock::TreePath& workspace_path,
                                     const dock::TreePath& view_path, const VisibilityFilter& filter, PathMap& paths) {
  if (const auto* t = std::get_if<dock::Tabs<Panel>>(&node.value)) {
    auto kept = kept_tabs(t->panels, t->active, filter);
    if (!kept) return std::nullopt;
    return dock::tabs_node(std::move(kept->first), kept->second);
  }
  if (const auto* s = std::get_if<dock::Stack<Panel>>(&node.value)) {
    dock::Stack<Panel> out;
    for (const auto& e : s->entries)
      if (panel_kept(filter, e.panel)) out.entries.push_back(e);
    if (out.entries.empty()) return std::nullopt;
    return Node{std::move(out)};
  }
  if (const auto* d = std::get_if<dock::Dock<Panel>>(&node.value)) {
    dock::Dock<Panel> out{d->side, {}};
    for (const auto& c : d->columns)
      if (auto kept = filter_column(c, filter)) out.columns.push_back(std::move(*kept));
    if (out.columns.empty()) return std::nullopt;
    return Node{std::move(out)};
  }
  const auto& split = std::get<dock::Split<Panel>>(node.value);
  const bool first = node_has_visible(*split.first, filter);
  const bool second = node_has_visible(*split.second, filter);
  const auto extended = [](dock::TreePath path, std::uint8_t step) {
    path.push_back(step);
    return path;
  };
  if (first && second) {
    auto a = filter_dock_node(*split.first, extended(workspace_path, 0), extended(view_path, 0), filter, paths);
    auto b = filter_dock_node(*split.second, extended(workspace_path, 1), extended(view_path, 1), filter, paths);
    if (!a || !b) return std::nullopt;
    paths[view_path] = workspace_path;
    return dock::split_node(split.axis, split.size, std::move(*a), std::move(*b));
  }
  if (first) return filter_dock_node(*split.first, extended(workspace_path, 0), view_path, filter, paths);
  if (second) return filter_dock_node(*split.second, extended(workspace_path, 1), view_path, filter, paths);
  return std::nullopt;
}

namespace {

// The path where the panel sits in the tree: its node, or the side dock holding its column.
std::optional<dock::TreePath> tree_path_of(const Saved& layout, Panel panel) {
  const auto loc = dock::find_panel_location(layout, panel);
  if (!loc) return std::nullopt;
  if (const auto* n = std::get_if<dock::InNode>(&*loc)) return n->path;
  if (const auto* c = std::get_if<dock::InColumn>(&*loc)) return c->path;
  return std::nullopt;
}

}  // namespace

VisibleDockView visible_dock_view(const Workspace& workspace, const VisibilityFilter& filter,
                                  std::optional<Panel> maximized) {
  const Saved& whole = workspace.layout;
  if (filter.mode == VisibilityFilter::Mode::All && !maximized) return {&whole, {}};
  Saved view;
  view.next_window_id = whole.next_window_id;
  PathMap paths;
  if (whole.root) view.root = filter_dock_node(*whole.root, {}, {}, filter, paths);
  for (const auto& window : whole.floating)
    if (auto column = filter_column(window.column, filter)) {
      FloatingWindow kept = window;
      kept.column = std::move(*column);
      view.floating.push_back(std::move(kept));
    }
  if (maximized && view.root)
    if (const auto at = tree_path_of(view, *maximized)) {
      if (const Node* holder = dock::node_at(*view.root, *at)) {
        // The holder is a tab group, a stack or a side dock: no split is left in the view.
        Node shown = *holder;
        view.root = std::move(shown);
        paths.clear();
      }
    }
  return {std::move(view), std::move(paths)};
}

const Saved& view_layout(const VisibleDockView& view) {
  if (const auto* borrowed = std::get_if<const Saved*>(&view.layout)) return **borrowed;
  return std::get<Saved>(view.layout);
}

std::optional<dock::TreePath> split_path_in_workspace(const VisibleDockView& view, const dock::TreePath& view_path) {
  const Saved& layout = view_layout(view);
  if (!layout.root) return std::nullopt;
  const Node* node = dock::node_at(*layout.root, view_path);
  if (node == nullptr || !std::holds_alternative<dock::Split<Panel>>(node->value)) return std::nullopt;
  if (std::holds_alternative<const Saved*>(view.layout)) return view_path;
  const auto it = view.paths.find(view_path);
  if (it == view.paths.end()) return std::nullopt;
  return it->second;
}

int panel_shown_state(const Workspace& workspace, Panel panel) {
  const auto loc = dock::find_panel_location(workspace.layout, panel);
  if (!loc) return 0;
  if (const auto* n = std::get_if<dock::InNode>(&*loc)) {
    const Node* node = dock::node_at(*workspace.layout.root, n->path);
    if (node == nullptr) return 1;
    if (const auto* t = std::get_if<dock::Tabs<Panel>>(&node->value))
      return t->active < t->panels.size() && t->panels[t->active] == panel ? 2 : 1;
    if (const auto* s = std::get_if<dock::Stack<Panel>>(&node->value))
      for (const auto& e : s->entries)
        if (e.panel == panel) return e.open ? 2 : 1;
    return 1;
  }
  const Column* column = dock::column_at_location(workspace.layout, *loc);
  const Group* group = dock::group_at(workspace.layout, *loc);
  if (column == nullptr || group == nullptr) return 1;
  const bool showing = !column->iconic && !group->minimized && group->active < group->panels.size() &&
                       group->panels[group->active] == panel;
  return showing ? 2 : 1;
}

}  // namespace tessaphon::desktop_ui::docking
