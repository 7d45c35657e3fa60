// The frame previewed for dock drops, over the drop fixture (the Edit window's default layout
// with memory moved below clips in the end dock) laid out in a 1000 x 900 area, with the tab row
// of the clips group recorded in the frame.
#include <gtest/gtest.h>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/drop_preview.hpp"
#include "tessaphon/ui_contract/frame_rects.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace gui = tessaphon::gui;
namespace ui_patterns = tessaphon::ui_patterns;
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

// The area as the tests set it up: its context, and what it recorded in the frame.
struct Area {
  dk::DockAreaContext context;
  bool tab_row_recorded = true;
  bool area_recorded = true;
};

Area docked_area() {
  Area a;
  a.context.area_id = 11;
  a.context.kind = ui_patterns::DockedArea{};
  a.context.fixed_size = [](Panel p) { return p == Panel::Clips; };
  return a;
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
    std::function<void(Area&, dk::Workspace&)> change;
    dk::DropTarget<Panel> target;
    dk::DragSource<Panel> source;
    std::optional<d::Rect> rect;
  };
  const Case cases[] = {
      {"the recorded tab row of the target group", {}, dk::drop::Tab<Panel>{Panel::Clips, 0}, midi,
       d::Rect{770, 0, 1000, 24}},
      {"a tab row holding the dragged tab",
       [](Area&, dk::Workspace& w) {
         const dk::Action join[] = {d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::TabPlacement<Panel>{}}};
         ASSERT_TRUE(d::dock_transaction<Panel>(w, join, false, d::UnrestrictedRules<Panel>{}));
       },
       dk::drop::Tab<Panel>{Panel::Clips, 0}, midi, std::nullopt},
      {"a tab row without a record falls back to the laid-out group",
       [](Area& a, dk::Workspace&) { a.tab_row_recorded = false; }, dk::drop::Tab<Panel>{Panel::Clips, 1},
       midi, d::Rect{770, 0, 1000, 450}},
      {"the middle of three groups in the end column", {}, dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi,
       d::Rect{770, 300, 1000, 600}},
      {"the filter leaves memory out of the column",
       [](Area& c, dk::Workspace&) {
         c.context.filter.mode = dk::VisibilityFilter::Mode::Only;
         c.context.filter.keep = [](Panel p) { return p != Panel::Memory; };
       },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, d::Rect{770, 450, 1000, 900}},
      {"a whole column dragged beside the tracks column", {}, dk::drop::Column<Panel>{Panel::Tracks, S::End},
       dk::DragSource<Panel>{DragKind::Column, Panel::Clips},
       d::Rect{168.0F * 168.0F / 398.0F, 0, 168, 900}},
      {"a maximised tab group fills the area",
       [](Area& c, dk::Workspace&) { c.context.maximized = Panel::Midi; },
       dk::drop::Tab<Panel>{Panel::Midi, 1}, dk::DragSource<Panel>{DragKind::Window, Panel::History},
       d::Rect{0, 0, 1000, 900}},
      {"a column collapsed to icons", [&](Area&, dk::Workspace& w) { end_column(w).iconic = true; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
      {"a stepped column holding a fixed-size panel",
       [&](Area&, dk::Workspace& w) { end_column(w).steps = 3; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
      {"a floating window's area", [](Area& c, dk::Workspace&) { c.context.kind = ui_patterns::FloatingArea{2}; },
       dk::drop::Group<Panel>{Panel::History, S::Bottom}, midi, d::Rect{0, 450, 1000, 900}},
      {"a floating area whose window is gone",
       [](Area& c, dk::Workspace&) { c.context.kind = ui_patterns::FloatingArea{99}; },
       dk::drop::Group<Panel>{Panel::History, S::Bottom}, midi, std::nullopt},
      {"an area of neither kind", [](Area& c, dk::Workspace&) { c.context.kind = std::monostate{}; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
      {"no area rectangle this frame",
       [](Area& c, dk::Workspace&) { c.area_recorded = false; },
       dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi, std::nullopt},
  };
  const dk::RulesFunction<Panel> rules = d::UnrestrictedRules<Panel>{};
  for (const auto& c : cases) {
    Area area = docked_area();
    dk::Workspace w = fixture();
    if (c.change) c.change(area, w);
    area.context.workspace = &w;
    area.context.rules = rules;
    gui::Context ctx;
    const gui::Id id{area.context.area_id};
    const Panel clips[] = {Panel::Clips};
    if (area.tab_row_recorded)
      tessaphon::ui_contract::record_frame_rect(ctx, id, dk::tab_row_key(clips), gui::Rect{{770, 0}, {1000, 24}});
    if (area.area_recorded) tessaphon::ui_contract::record_area_frame_rect(ctx, id, gui::Rect{{0, 0}, {1000, 900}});
    const auto resolved = dk::resolve_dock_drop(w, c.target, c.source, rules);
    ASSERT_TRUE(resolved) << c.name;
    const auto got = dk::drop_preview_rect(ctx, area.context, c.target, c.source, resolved->preview);
    ASSERT_EQ(got.has_value(), c.rect.has_value()) << c.name;
    if (got) EXPECT_EQ(*got, *c.rect) << c.name;
  }
}
