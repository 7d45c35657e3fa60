#include "tessaphon/desktop_ui/docking/drop_preview.hpp"

#include <cmath>

namespace tessaphon::desktop_ui::docking {

namespace {

bool any_dragged(const std::vector<Panel>& panels, const std::vector<Panel>& dragged) {
  return std::any_of(panels.begin(), panels.end(), [&](Panel p) { return dock::contains(dragged, p); });
}

std::vector<Panel> panels_of(const Column& column) {
  std::vector<Panel> out;
  for (const auto& g : column.groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
  return out;
}

// Adds the rectangles a column contributes; false when the column cannot show a preview at all.
bool collect_column_rects(const DropPreviewContext& context, const Column& column, dock::Rect rect,
                          const std::vector<Panel>& dragged, std::vector<dock::Rect>& out) {
  const std::vector<Panel> panels = panels_of(column);
  if (!any_dragged(panels, dragged)) return true;
  if (column.iconic) return false;
  if (column.steps && context.fixed_size &&
      std::any_of(panels.begin(), panels.end(), [&](Panel p) { return context.fixed_size(p); }))
    return false;
  if (std::all_of(panels.begin(), panels.end(), [&](Panel p) { return dock::contains(dragged, p); })) {
    out.push_back(rect);
    return true;
  }
  if (!context.layout_groups) return true;
  const std::vector<dock::Rect> groups = context.layout_groups(column, rect);
  for (std::size_t i = 0; i < groups.size() && i < column.groups.size(); ++i)
    if (any_dragged(column.groups[i].panels, dragged)) out.push_back(groups[i]);
  return true;
}

// Node panels of a tree node that is not a split or a dock.
std::vector<Panel> leaf_panels(const Node& node) {
  if (const auto* t = std::get_if<dock::Tabs<Panel>>(&node.value)) return t->panels;
  std::vector<Panel> out;
  if (const auto* s = std::get_if<dock::Stack<Panel>>(&node.value))
    for (const auto& e : s->entries) out.push_back(e.panel);
  return out;
}

float lesser(float a, float b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::min(a, b); }
float greater(float a, float b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::max(a, b); }

}  // namespace

Saved visible_layout(const Saved& layout, const VisibilityFilter& filter, std::optional<Panel> maximized) {
  Saved view;
  view.next_window_id = layout.next_window_id;
  if (layout.root) {
    PathMap paths;
    view.root = filter_dock_node(*layout.root, {}, {}, filter, paths);
  }
  for (const auto& window : layout.floating)
    if (auto column = filter_column(window.column, filter)) {
      FloatingWindow kept = window;
      kept.column = std::move(*column);
      view.floating.push_back(std::move(kept));
    }
  if (maximized && view.root) {
    const auto loc = dock::find_panel_location(view, *maximized);
    const dock::TreePath* path = nullptr;
    if (loc) {
      if (const auto* n = std::get_if<dock::InNode>(&*loc)) path = &n->path;
      if (const auto* c = std::get_if<dock::InColumn>(&*loc)) path = &c->path;
    }
    if (path != nullptr)
      if (const Node* holder = dock::node_at(*view.root, *path)) view.root = Node(*holder);
  }
  return view;
}

std::optional<dock::Rect> drop_preview_rect(const DropPreviewContext& context, const Workspace& workspace,
                                            const DropTarget<Panel>& target, const DragSource<Panel>& source,
                                            const Saved& preview) {
  if (std::holds_alternative<std::monostate>(context.kind)) return std::nullopt;
  if (const auto* tab = std::get_if<drop::Tab<Panel>>(&target)) {
    if (drop_hits_dragged(workspace, target, source)) return std::nullopt;
    if (context.tab_row_rect)
      if (auto row = context.tab_row_rect(tab_group_of(workspace, tab->anchor))) return row;
  }
  if (!context.area_rect) return std::nullopt;
  const std::vector<Panel> dragged = dragged_panels(workspace, source);
  const Saved view = visible_layout(preview, context.filter, context.maximized);
  std::vector<dock::Rect> rects;
  if (const auto* floating = std::get_if<FloatingArea>(&context.kind)) {
    const auto window = std::find_if(view.floating.begin(), view.floating.end(),
                                     [&](const FloatingWindow& f) { return f.id == floating->id; });
    if (window == view.floating.end()) return std::nullopt;
    if (!collect_column_rects(context, window->column, *context.area_rect, dragged, rects)) return std::nullopt;
  } else {
    if (!view.root || !context.layout_tree) return std::nullopt;
    for (const LaidOutNode& laid : context.layout_tree(*view.root, *context.area_rect, context.right_to_left)) {
      if (laid.node == nullptr) continue;
      if (const auto* d = std::get_if<dock::Dock<Panel>>(&laid.node->value)) {
        if (!context.layout_columns) continue;
        const std::vector<dock::Rect> columns = context.layout_columns(*d, laid.rect);
        for (std::size_t i = 0; i < columns.size() && i < d->columns.size(); ++i)
          if (!collect_column_rects(context, d->columns[i], columns[i], dragged, rects)) return std::nullopt;
      } else if (any_dragged(leaf_panels(*laid.node), dragged)) {
        rects.push_back(laid.rect);
      }
    }
  }
  if (rects.empty()) return std::nullopt;
  dock::Rect box = rects.front();
  for (const dock::Rect& r : rects) {
    box.min_x = lesser(box.min_x, r.min_x);
    box.min_y = lesser(box.min_y, r.min_y);
    box.max_x = greater(box.max_x, r.max_x);
    box.max_y = greater(box.max_y, r.max_y);
  }
  return box;
}

}  // namespace tessaphon::desktop_ui::docking
