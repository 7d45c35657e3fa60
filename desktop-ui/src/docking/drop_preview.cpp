#include "tessaphon/desktop_ui/docking/drop_preview.hpp"

#include <cmath>

#include "tessaphon/base/sip_hash.hpp"
#include "tessaphon/ui_contract/frame_rects.hpp"
#include "tessaphon/ui_panels/dock_layout.hpp"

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
bool collect_column_rects(const DockAreaContext& area, const Column& column, dock::Rect rect,
                          const std::vector<Panel>& dragged, std::vector<dock::Rect>& out) {
  const std::vector<Panel> panels = panels_of(column);
  if (!any_dragged(panels, dragged)) return true;
  if (column.iconic) return false;
  if (column.steps && area.fixed_size &&
      std::any_of(panels.begin(), panels.end(), [&](Panel p) { return area.fixed_size(p); }))
    return false;
  if (std::all_of(panels.begin(), panels.end(), [&](Panel p) { return dock::contains(dragged, p); })) {
    out.push_back(rect);
    return true;
  }
  const std::vector<dock::Rect> groups = ui_panels::layout_dock_groups(column, area.column_settings, rect);
  for (std::size_t i = 0; i < groups.size(); ++i)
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

dock::Rect from_gui(gui::Rect r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }

}  // namespace

std::uint64_t tab_row_key(std::span<const Panel> group) {
  base::SipHasher13 hasher(0, 0);
  hasher.write_u64(group.size());
  for (const Panel p : group) hasher.write_u64(static_cast<std::uint64_t>(p));
  return hasher.finish();
}

std::optional<dock::Rect> drop_preview_rect(gui::Context& ctx, const DockAreaContext& area,
                                            const DropTarget<Panel>& target, const DragSource<Panel>& source,
                                            const Saved& preview) {
  if (std::holds_alternative<std::monostate>(area.kind) || area.workspace == nullptr) return std::nullopt;
  const Workspace& workspace = *area.workspace;
  const gui::Id area_id{area.area_id};
  if (const auto* tab = std::get_if<drop::Tab<Panel>>(&target)) {
    if (drop_hits_dragged(workspace, target, source)) return std::nullopt;
    if (auto row = ui_contract::frame_record_rect(ctx, area_id, tab_row_key(tab_group_of(workspace, tab->anchor))))
      return from_gui(*row);
  }
  const std::optional<gui::Rect> area_rect = ui_contract::area_frame_rect(ctx, area_id);
  if (!area_rect) return std::nullopt;
  const std::vector<Panel> dragged = dragged_panels(workspace, source);
  Workspace previewed;
  previewed.layout = preview;
  const VisibleDockView view = visible_dock_view(previewed, area.filter, area.maximized);
  const Saved& shown = view_layout(view);
  std::vector<dock::Rect> rects;
  if (const auto* floating = std::get_if<ui_patterns::FloatingArea>(&area.kind)) {
    const auto window = std::find_if(shown.floating.begin(), shown.floating.end(),
                                     [&](const FloatingWindow& f) { return f.id == floating->id; });
    if (window == shown.floating.end()) return std::nullopt;
    if (!collect_column_rects(area, window->column, from_gui(*area_rect), dragged, rects)) return std::nullopt;
  } else {
    if (!shown.root) return std::nullopt;
    for (const auto& laid :
         ui_panels::layout_dock_tree(*shown.root, from_gui(*area_rect), area.tree_style, area.right_to_left)) {
      if (const auto* d = std::get_if<dock::Dock<Panel>>(&laid.node->value)) {
        const std::vector<dock::Rect> columns =
            ui_panels::layout_dock_column<Panel>(d->columns, area.column_settings, laid.rect);
        for (std::size_t i = 0; i < columns.size(); ++i)
          if (!collect_column_rects(area, d->columns[i], columns[i], dragged, rects)) return std::nullopt;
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
