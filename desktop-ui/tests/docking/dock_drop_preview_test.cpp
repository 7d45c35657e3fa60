// The frame previewed for dock drops, over the drop fixture (the Edit window's default layout
// with memory moved below clips in the end dock) laid out in a 1000 x 900 area by simple
// stand-in layouts: splits share by their size, columns and groups share evenly.
#include <gtest/gtest.h>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/drop_preview.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::DragKind;
using dk::Panel;

namespace {

dk::Workspace fixture() {
  dk::Workspace w = dk::default_edit_layout();
  const dk::Action edits[] = {
      d::edit::MoveWindow<Panel>{Panel::Memory, d::target::At<Panel>{Panel::Clips, d::GroupPlacement{true, {}}}}};
  EXPECT_TRUE(d::dock_transaction<Panel>(w, edits, false, d::UnrestrictedRules<Panel>{}));
  return w;
}

void lay_out(const dk::Node& node, d::Rect r, std::vector<dk::LaidOutNode>& out) {
  out.push_back({&node, r});
  const auto* split = std::get_if<d::Split<Panel>>(&node.value);
  if (split == nullptr) return;
  const bool x = split->axis == d::Axis::X;
  const float lo = x ? r.min_x : r.min_y;
  const float hi = x ? r.max_x : r.max_y;
  float cut = lo + (hi - lo) * split->size.value;
  if (split->size.kind == d::SplitSize::Kind::FixedFirst) cut = lo + split->size.value;
  if (split->size.kind == d::SplitSize::Kind::FixedSecond) cut = hi - split->size.value;
  d::Rect a = r;
  d::Rect b = r;
  (x ? a.max_x : a.max_y) = cut;
  (x ? b.min_x : b.min_y) = cut;
  lay_out(*split->first, a, out);
  lay_out(*split->second, b, out);
}

std::vector<d::Rect> share(d::Rect r, std::size_t count, bool across) {
  std::vector<d::Rect> out;
  const float step = ((across ? r.max_x - r.min_x : r.max_y - r.min_y)) / static_cast<float>(count);
  for (std::size_t i = 0; i < count; ++i) {
    d::Rect part = r;
    const float from = (across ? r.min_x : r.min_y) + step * static_cast<float>(i);
    (across ? part.min_x : part.min_y) = from;
    (across ? part.max_x : part.max_y) = from + step;
    out.push_back(part);
  }
  return out;
}

dk::DropPreviewContext docked_area() {
  dk::DropPreviewContext c;
  c.kind = dk::DockedArea{};
  c.area_rect = d::Rect{0, 0, 1000, 900};
  c.tab_row_rect = [](std::span<const Panel> group) -> std::optional<d::Rect> {
    if (group.size() == 1 && group[0] == Panel::Clips) return d::Rect{770, 0, 1000, 24};
    return std::nullopt;
  };
  c.layout_tree = [](const dk::Node& root, d::Rect r, bool) {
    std::vector<dk::LaidOutNode> out;
    lay_out(root, r, out);
    return out;
  };
  c.layout_columns = [](const d::Dock<Panel>& dock, d::Rect r) { return share(r, dock.columns.size(), true); };
  c.layout_groups = [](const dk::Column& column, d::Rect r) { return share(r, column.groups.size(), false); };
  c.fixed_size = [](Panel p) { return p == Panel::Clips; };
  return c;
}

}  // namespace

TEST(DockDropPreview, FramesWhereTheDraggedPanelsLand) {
  using S = d::DockSide;
  const dk::DragSource<Panel> midi{DragKind::OnePanel, Panel::Midi};
  const auto end_column = [](dk::Workspace& w) -> dk::Column& {
    auto& outer = std::get<d::Split<Panel>>(w.layout.root->value);
    auto& inner = std::get<d::Split<Panel>>(outer.second->value);
    return std::get<d::Dock<Panel>>(inner.second->value).columns[0];
  };
  struct Case {
    const char* name;
    std::function<void(dk::DropPreviewContext&, dk::Workspace&)> change;
    dk::DropTarget<Panel> target;
    dk::DragSource<Panel> source;
    std::optional<d::Rect> rect;
  };
  const Case cases[] = {
      {"the recorded tab row of the target group", {}, dk::drop::Tab<Panel>{Panel::Clips, 0}, midi,
       d::Rect{770, 0, 1000, 24}},
      {"a tab row holding the dragged tab",
       [](dk::DropPreviewContext&, dk::Workspace& w) {
         const dk::Action join[] = {d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::TabPlacement<Panel>{}}};
         ASSERT_TRUE(d::dock_transaction<Panel>(w, join, false, d::UnrestrictedRules<Panel>{}));
       },
       dk::drop::Tab<Panel>{Panel::Clips, 0}, midi, std::nullopt},
      {"a tab row without a record falls back to the laid-out group",
       [](dk::DropPreviewContext& c, dk::Workspace&) { c.tab_row_rect = {}; }, dk::drop::Tab<Panel>{Panel::Clips, 1},
       midi, d::Rect{770, 0, 1000, 450}},
      {"the middle of three groups in the end column", {}, dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi,
       d::Rect{770, 300, 1000, 600}},
      {"the filter leaves memory out of the column",
       [](dk::DropPreviewContext& c, dk::Workspace&) {
         c.filter.mode = dk::VisibilityFilter::Mode::Only;
         c.filter.keep = [](Panel p) { return p != Panel::Memory; };
       },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, d::Rect{770, 450, 1000, 900}},
      {"a whole column dragged beside the tracks column", {}, dk::drop::Column<Panel>{Panel::Tracks, S::End},
       dk::DragSource<Panel>{DragKind::Column, Panel::Clips}, d::Rect{84, 0, 168, 900}},
      {"a maximised tab group fills the area",
       [](dk::DropPreviewContext& c, dk::Workspace&) { c.maximized = Panel::Midi; },
       dk::drop::Tab<Panel>{Panel::Midi, 1}, dk::DragSource<Panel>{DragKind::Window, Panel::History},
       d::Rect{0, 0, 1000, 900}},
      {"a column collapsed to icons", [&](dk::DropPreviewContext&, dk::Workspace& w) { end_column(w).iconic = true; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
      {"a stepped column holding a fixed-size panel",
       [&](dk::DropPreviewContext&, dk::Workspace& w) { end_column(w).steps = 3; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
      {"a floating window's area", [](dk::DropPreviewContext& c, dk::Workspace&) { c.kind = dk::FloatingArea{2}; },
       dk::drop::Group<Panel>{Panel::History, S::Bottom}, midi, d::Rect{0, 450, 1000, 900}},
      {"a floating area whose window is gone",
       [](dk::DropPreviewContext& c, dk::Workspace&) { c.kind = dk::FloatingArea{99}; },
       dk::drop::Group<Panel>{Panel::History, S::Bottom}, midi, std::nullopt},
      {"an area of neither kind", [](dk::DropPreviewContext& c, dk::Workspace&) { c.kind = std::monostate{}; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
      {"no area rectangle this frame",
       [](dk::DropPreviewContext& c, dk::Workspace&) { c.area_rect = std::nullopt; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
  };
  const dk::RulesFunction<Panel> rules = d::UnrestrictedRules<Panel>{};
  for (const auto& c : cases) {
    dk::DropPreviewContext context = docked_area();
    dk::Workspace w = fixture();
    if (c.change) c.change(context, w);
    const auto resolved = dk::resolve_dock_drop(w, c.target, c.source, rules);
    ASSERT_TRUE(resolved) << c.name;
    const auto got = dk::drop_preview_rect(context, w, c.target, c.source, resolved->preview);
    ASSERT_EQ(got.has_value(), c.rect.has_value()) << c.name;
    if (got) EXPECT_EQ(*got, *c.rect) << c.name;
  }
}
