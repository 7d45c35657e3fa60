// Drop resolution, floating drops and the visible view over one fixture: the Edit window's
// default layout (tracks docked at the start, canvas over MIDI, clips docked at the end, memory
// and history floating) with a second group [history]->[memory] moved into the clips column.
#include <gtest/gtest.h>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/edge_target.hpp"
#include "tessaphon/desktop_ui/docking/drop_preview.hpp"
#include "tessaphon/desktop_ui/docking/float_drop.hpp"
#include "tessaphon/desktop_ui/docking/visible_view.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace ui_patterns = tessaphon::ui_patterns;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using dk::DragKind;

namespace {

dk::Workspace fixture() {
  dk::Workspace w = dk::default_edit_layout();
  const dk::Action edits[] = {d::edit::MoveWindow<Panel>{Panel::Memory, d::target::At<Panel>{Panel::Clips, d::GroupPlacement{true, {}}}}};
  EXPECT_TRUE(d::dock_transaction<Panel>(w, edits, false, d::UnrestrictedRules<Panel>{}));
  return w;
}

const dk::RulesFunction<Panel> kBuiltIn = d::BuiltInRules<Panel>{};

std::optional<dk::Action> resolved(const dk::Workspace& w, dk::DropTarget<Panel> target, dk::DragSource<Panel> source,
                                   const dk::RulesFunction<Panel>& rules = kBuiltIn) {
  auto r = dk::resolve_dock_drop(w, target, source, rules);
  if (!r) return std::nullopt;
  return r->action;
}

}  // namespace

TEST(DockDrop, ResolvesTargetsToEdits) {
  const dk::Workspace w = fixture();
  using S = d::DockSide;
  const dk::DragSource<Panel> midi{DragKind::OnePanel, Panel::Midi};
  struct Case {
    const char* name;
    dk::DropTarget<Panel> target;
    dk::DragSource<Panel> source;
    std::optional<dk::Action> action;
  };
  const Case cases[] = {
      {"tab into the clips group", dk::drop::Tab<Panel>{Panel::Clips, 0}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::TabPlacement<Panel>{Panel::Clips}}},
      {"tab at the end of the row", dk::drop::Tab<Panel>{Panel::Clips, 1}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::TabPlacement<Panel>{}}},
      {"tab beside the document view", dk::drop::Tab<Panel>{Panel::Canvas, 0}, midi, std::nullopt},
      {"onto its own group", dk::drop::Group<Panel>{Panel::Midi, S::Center}, midi, std::nullopt},
      {"below a dock group", dk::drop::Group<Panel>{Panel::Clips, S::Bottom}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::GroupPlacement{true, {}}}},
      {"a column inside the end dock", dk::drop::Group<Panel>{Panel::Clips, S::Start}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::ColumnPlacement{true}}},
      {"a split beside the canvas", dk::drop::Group<Panel>{Panel::Canvas, S::Start}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Canvas, d::SplitPlacement{S::Start}}},
      {"the seam between clips and memory", dk::drop::Seam<Panel>{Panel::Clips, Panel::Memory}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Clips, d::GroupPlacement{true, {}}}},
      // Above the lower group, where it already is: the drop would change nothing.
      {"a group dropped on its own seam", dk::drop::Seam<Panel>{Panel::Clips, Panel::Memory},
       dk::DragSource<Panel>{DragKind::Group, Panel::Clips}, std::nullopt},
      {"centre edge", dk::drop::Edge{S::Center}, midi, std::nullopt},
      {"a new dock at the top", dk::drop::NewDock{S::Top}, midi, std::nullopt},
      {"the start dock already has a column", dk::drop::NewDock{S::Start}, midi, std::nullopt},
      {"column target beside the tracks column", dk::drop::Column<Panel>{Panel::Tracks, S::End}, midi,
       d::edit::Move<Panel>{Panel::Midi, Panel::Tracks, d::ColumnPlacement{true}}},
      {"column target beside a tree panel", dk::drop::Column<Panel>{Panel::Canvas, S::End}, midi, std::nullopt},
      {"the document view never moves", dk::drop::Group<Panel>{Panel::Clips, S::Bottom},
       dk::DragSource<Panel>{DragKind::OnePanel, Panel::Canvas}, std::nullopt},
      {"blocked", dk::drop::Blocked{}, midi, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = resolved(w, c.target, c.source);
    EXPECT_EQ(got.has_value(), c.action.has_value()) << c.name;
    if (got && c.action) {
      EXPECT_TRUE(*got == *c.action) << c.name;
    }
  }
  // An edge drop wraps the central region; its preview is the layout the edit gives.
  const auto edge = dk::resolve_dock_drop(w, dk::DropTarget<Panel>{dk::drop::Edge{S::Bottom}}, midi, kBuiltIn);
  ASSERT_TRUE(edge);
  dk::Workspace applied = w;
  ASSERT_TRUE(d::apply_dock_edit<Panel>(applied, edge->action, false));
  EXPECT_TRUE(d::dock_layout_eq(applied.layout, edge->preview));
}

TEST(DockDrop, ZonesAndDraggedPanels) {
  const dk::Workspace w = fixture();
  EXPECT_EQ(dk::placement_for_zone(w, Panel::Tracks, d::DockSide::End).value(), (dk::DockPlacement{d::ColumnPlacement{true}}));
  EXPECT_EQ(dk::placement_for_zone(w, Panel::Clips, d::DockSide::End).value(), (dk::DockPlacement{d::ColumnPlacement{false}}));
  EXPECT_EQ(dk::placement_for_zone(w, Panel::History, d::DockSide::Start).error(), tessaphon::behavior::DockError::UnsupportedPlacement);
  EXPECT_EQ(dk::placement_for_zone(w, Panel::History, d::DockSide::Top).value(), (dk::DockPlacement{d::GroupPlacement{false, {}}}));
  EXPECT_EQ(dk::dragged_panels(w, {DragKind::Column, Panel::Memory}), (std::vector<Panel>{Panel::Clips, Panel::Memory}));
  EXPECT_EQ(dk::dragged_panels(w, {DragKind::Window, Panel::Midi}), (std::vector<Panel>{Panel::Midi}));
  EXPECT_TRUE(dk::drop_hits_dragged(w, dk::DropTarget<Panel>{dk::drop::Seam<Panel>{Panel::Clips, Panel::Memory}},
                                    {DragKind::OnePanel, Panel::Memory}));
}

TEST(DockFloatDrop, PullsOutAndMovesWindows) {
  const dk::Workspace w = fixture();
  dk::FloatDefaults<Panel> defaults{{{Panel::Midi, {320, 240}}}, {0, 0}, {1000, 800}, {400, 300}, 20};
  // A docked group pulled out right of the centre: right-aligned, at the end edge.
  const auto group = dk::float_rect_for_drag<Panel>({DragKind::Group, Panel::Clips}, defaults, dk::Vec2{200, 200},
                                                    dk::Vec2{300, 200}, false, {510, 100});
  EXPECT_EQ(group.frame.min_x, 360.0F);
  const auto& to = std::get<d::target::Float>(std::get<d::edit::MoveGroup<Panel>>(group.action).to);
  EXPECT_EQ(to.edge, d::DockEdge::End);
  EXPECT_EQ(to.rect.max_x, group.frame.max_x);
  const auto rtl = dk::float_rect_for_drag<Panel>({DragKind::Group, Panel::Clips}, defaults, dk::Vec2{200, 200},
                                                  dk::Vec2{300, 200}, true, {510, 100});
  EXPECT_EQ(std::get<d::target::Float>(std::get<d::edit::MoveGroup<Panel>>(rtl.action).to).edge, d::DockEdge::Start);
  // A tab that floated before comes back at its remembered size.
  const auto tab = dk::float_rect_for_drag<Panel>({DragKind::OnePanel, Panel::Midi}, defaults, dk::Vec2{900, 900},
                                                  std::nullopt, false, {500, 400});
  EXPECT_EQ(tab.frame.max_x - tab.frame.min_x, 320.0F);
  // A floating window moves by the pointer delta but stays in the area.
  dk::DockAreaContext area;
  area.workspace = &w;
  area.rules = kBuiltIn;
  area.float_defaults = defaults;
  const auto moved = dk::float_drop(area, {DragKind::Window, Panel::History}, std::nullopt, std::nullopt,
                                    dk::Vec2{700, 130}, {1500, 140});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->frame.max_x, 1000.0F);
  EXPECT_EQ(moved->frame.min_y, 130.0F);
  // The document view cannot float; nothing floats without defaults.
  EXPECT_FALSE(dk::float_drop(area, {DragKind::OnePanel, Panel::Canvas}, std::nullopt, std::nullopt, std::nullopt,
                               {500, 400}));
  EXPECT_TRUE(dk::float_drop(area, {DragKind::OnePanel, Panel::Midi}, std::nullopt, std::nullopt, std::nullopt,
                              {500, 400}));
  area.float_defaults.reset();
  EXPECT_FALSE(dk::float_drop(area, {DragKind::OnePanel, Panel::Midi}, std::nullopt, std::nullopt, std::nullopt,
                               {500, 400}));
}

TEST(DockVisibleView, FiltersAndCollapses) {
  const dk::Workspace w = fixture();
  const std::set<std::uint64_t> remembered{dk::panel_key_hash(Panel::Clips)};
  dk::VisibilityFilter filter{dk::VisibilityFilter::Mode::OnlyOr,
                              [](Panel p) { return p == Panel::Canvas || p == Panel::Memory; }, &remembered};
  dk::PathMap paths;
  const auto view = dk::filter_dock_node(*w.layout.root, {}, {}, filter, paths);
  ASSERT_TRUE(view);
  // The start dock and the MIDI editor are gone, so two splits collapse.
  std::vector<Panel> shown;
  d::collect_panels(*view, shown);
  EXPECT_EQ(shown, (std::vector<Panel>{Panel::Canvas, Panel::Clips, Panel::Memory}));
  EXPECT_EQ(paths, (dk::PathMap{{{}, {1}}}));
  dk::Group tabs{{Panel::Midi, Panel::Canvas, Panel::Clips}, 2, false, {}, {}, {}};
  dk::VisibilityFilter no_midi{dk::VisibilityFilter::Mode::Only, [](Panel p) { return p != Panel::Midi; }, nullptr};
  EXPECT_EQ(dk::filter_group(tabs, no_midi)->active, 1U);
  tabs.active = 0;
  EXPECT_EQ(dk::filter_group(tabs, no_midi)->active, 0U);
  EXPECT_EQ(dk::panel_shown_state(w, Panel::Canvas), 2);
  EXPECT_EQ(dk::panel_shown_state(w, Panel::Clips), 2);
  dk::Workspace minimized = w;
  ASSERT_TRUE(d::apply_dock_edit<Panel>(minimized, d::edit::SetMinimized<Panel>{Panel::Clips, true}, false));
  EXPECT_EQ(dk::panel_shown_state(minimized, Panel::Clips), 1);
  EXPECT_EQ(dk::panel_shown_state(w, Panel::History), 2);
  dk::Workspace closed = w;
  ASSERT_TRUE(d::apply_dock_edit<Panel>(closed, d::edit::Close<Panel>{Panel::History}, false));
  EXPECT_EQ(dk::panel_shown_state(closed, Panel::History), 0);
}

TEST(DockVisibleView, ShowsTheWorkspaceItselfOrAFilteredCopy) {
  const dk::Workspace w = fixture();
  const dk::VisibleDockView whole = dk::visible_dock_view(w, {}, std::nullopt);
  EXPECT_EQ(&dk::view_layout(whole), &w.layout);
  EXPECT_EQ(dk::split_path_in_workspace(whole, {1, 0}), (d::TreePath{1, 0}));
  EXPECT_EQ(dk::split_path_in_workspace(whole, {1, 0, 0}), std::nullopt);

  // Without the start dock the outer split collapses: the view's splits sit one step higher.
  const dk::VisibilityFilter no_tracks{dk::VisibilityFilter::Mode::Only, [](Panel p) { return p != Panel::Tracks; },
                                       nullptr};
  const dk::VisibleDockView filtered = dk::visible_dock_view(w, no_tracks, std::nullopt);
  EXPECT_NE(&dk::view_layout(filtered), &w.layout);
  EXPECT_EQ(dk::split_path_in_workspace(filtered, {}), (d::TreePath{1}));
  EXPECT_EQ(dk::split_path_in_workspace(filtered, {0}), (d::TreePath{1, 0}));
  EXPECT_EQ(dk::split_path_in_workspace(filtered, {1}), std::nullopt);
  EXPECT_EQ(dk::view_layout(filtered).floating, w.layout.floating);

  // Maximised, only the node holding the panel is shown; floating windows stay.
  const dk::VisibleDockView maximized = dk::visible_dock_view(w, {}, Panel::Memory);
  const dk::Saved& shown = dk::view_layout(maximized);
  ASSERT_TRUE(shown.root);
  ASSERT_TRUE(std::holds_alternative<d::Dock<Panel>>(shown.root->value));
  EXPECT_EQ(std::get<d::Dock<Panel>>(shown.root->value).columns[0].groups.size(), 2U);
  EXPECT_EQ(shown.floating, w.layout.floating);
  EXPECT_EQ(dk::split_path_in_workspace(maximized, {}), std::nullopt);
  // A maximised panel the filter leaves out maximises nothing.
  const dk::VisibleDockView hidden = dk::visible_dock_view(w, no_tracks, Panel::Tracks);
  EXPECT_EQ(dk::view_layout(hidden), dk::view_layout(filtered));
}

TEST(DockEdgeTarget, StripsAlongTheRegionOfEachSide) {
  const dk::Workspace w = fixture();
  // The fixture laid out in a 1000 x 800 area: tracks 168 wide, clips 230 wide, MIDI 348 high.
  const std::vector<dk::LaidOutFrame> frames = {
      {{0}, nullptr, {0, 0, 168, 800}},
      {{1, 0, 0}, nullptr, {168, 0, 770, 452}},
      {{1, 0, 1}, nullptr, {168, 452, 770, 800}},
      {{1, 1}, nullptr, {NAN, 0, 1000, 800}},
  };
  struct Case {
    d::DockSide side;
    bool mirrored;
    d::Rect preview;
  };
  const Case cases[] = {
      {d::DockSide::Start, false, {168, 0, 192, 800}},   // the centre region, past the side docks
      {d::DockSide::End, false, {746, 0, 770, 800}},
      {d::DockSide::Start, true, {746, 0, 770, 800}},
      {d::DockSide::Top, false, {168, 0, 770, 24}},
      {d::DockSide::Bottom, false, {168, 776, 770, 800}},
  };
  for (const auto& c : cases) {
    const dk::EdgeTargetContext context{&w.layout, nullptr, frames, 24.0F, c.mirrored};
    const auto shape = dk::edge_drop_target(c.side, context);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->preview, c.preview) << static_cast<int>(c.side) << c.mirrored;
  }
  // With no route the region covers every frame; a NaN coordinate does not spoil it.
  const dk::Saved empty;
  const auto all = dk::edge_drop_target(d::DockSide::End, {&empty, nullptr, frames, NAN, false});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->preview, (d::Rect{800, 0, 1000, 800}));  // a NaN thickness leaves a quarter of the height
  EXPECT_FALSE(dk::edge_drop_target(d::DockSide::End, {&empty, nullptr, {}, 24.0F, false}));
  const dk::LaidOutFrame thin[] = {{{}, nullptr, {0, 0, 40, 400}}};
  EXPECT_EQ(dk::edge_drop_target(d::DockSide::Start, {&empty, nullptr, thin, 24.0F, false})->preview, (d::Rect{0, 0, 10, 400}));
  // The frames as the dock tree layout gives them, splits included, lead to the same strips.
  const auto laid = tessaphon::ui_panels::layout_dock_tree(*w.layout.root, {0, 0, 1000, 800}, {}, false);
  const auto start = dk::edge_drop_target(d::DockSide::Start, {&w.layout, nullptr, laid, 24.0F, false});
  ASSERT_TRUE(start);
  EXPECT_EQ(start->preview, (d::Rect{168, 0, 192, 800}));
}

TEST(DockStepSizing, NeedsPositiveFiniteLengthsAndSteps) {
  using ui_patterns::PanelDescription;
  using ui_patterns::StepLengths;
  struct Case {
    const char* name;
    std::optional<PanelDescription> description;
    std::optional<dk::StepSizing> sizing;
  };
  const Case cases[] = {
      {"its own lengths", PanelDescription{StepLengths{80, 40}, 3, false}, dk::StepSizing{80, 40, 3}},
      {"a standard size class", PanelDescription{std::uint8_t{0}, 2, false}, dk::StepSizing{100, 50, 2}},
      {"a standard size with a base of 0", PanelDescription{std::uint8_t{1}, 2, false}, std::nullopt},
      {"a size class beyond the table", PanelDescription{std::uint8_t{2}, 2, false}, std::nullopt},
      {"a step of 0", PanelDescription{StepLengths{80, 0}, 3, false}, std::nullopt},
      {"a negative base", PanelDescription{StepLengths{-1, 5}, 3, false}, std::nullopt},
      {"an infinite base", PanelDescription{StepLengths{INFINITY, 5}, 3, false}, std::nullopt},
      {"a step count of 0", PanelDescription{StepLengths{80, 40}, 0, false}, std::nullopt},
      {"no description", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ui_patterns::DockHost<Panel> host;
    host.standard_steps = {{100, 50}, {0, 10}};
    if (c.description) host.descriptions[Panel::Clips] = *c.description;
    const auto got = dk::panel_step_sizing(host, Panel::Clips);
    ASSERT_EQ(got.has_value(), c.sizing.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->base, c.sizing->base) << c.name;
      EXPECT_EQ(got->step, c.sizing->step) << c.name;
      EXPECT_EQ(got->count, c.sizing->count) << c.name;
    }
  }
}
