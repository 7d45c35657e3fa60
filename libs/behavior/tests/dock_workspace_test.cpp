#include <gtest/gtest.h>

#include "dock_fixtures.hpp"

using namespace dock_fixtures;
using tessaphon::behavior::DockError;

TEST(DockWorkspace, FixtureIsValidAndWalksTreeThenWindows) {
  const Workspace w = edit_window();
  EXPECT_TRUE(d::validate_dock_workspace(w));
  EXPECT_EQ(d::panel_values(d::dock_workspace_panels(w.layout)),
            (std::vector<Panel>{1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(w.layout.next_window_id, 4U);
}

namespace {
std::optional<DockError> check(const Workspace& w) {
  const auto r = d::validate_dock_workspace(w);
  return r ? std::nullopt : std::optional(r.error());
}
Workspace with_root(Node root) { return d::make_workspace<Panel>(std::move(root)); }
Node deep_tree(int levels) {
  Node n = tabs({0});
  for (int i = 1; i < levels; ++i) n = hsplit(std::move(n), tabs({static_cast<Panel>(i)}));
  return n;
}
Node wide_tabs(int count) {
  std::vector<Panel> panels;
  for (int i = 0; i < count; ++i) panels.push_back(static_cast<Panel>(i));
  return tabs(panels);
}
}  // namespace

TEST(DockValidation, RefusesEachFaultWithItsSentence) {
  const auto split_of = [](d::SplitSize s) { return with_root(d::split_node(d::Axis::X, s, tabs({1}), tabs({2}))); };
  const auto column_of = [](Column c) { return with_root(dock(d::DockEdge::Start, {std::move(c)})); };
  Column zero_width = column({group({1})});
  zero_width.width = 0.0F;
  Column zero_height = column({group({1})});
  zero_height.groups[0].height = 0.0F;
  Workspace hidden_placed = with_root(tabs({1}));
  hidden_placed.hidden.push_back({1, Location{}});
  Workspace hidden_twice = with_root(tabs({1}));
  hidden_twice.hidden = {{2, Location{}}, {2, Location{}}};
  Workspace floated_placed = edit_window();
  floated_placed.floated.push_back({10, Location{}});
  Workspace newer = with_root(tabs({1, 1}));
  newer.version = 5;
  Workspace bad_active = with_root(tabs({1, 2}, 2));
  std::vector<d::FloatingWindow<Panel>> dup_floating;
  dup_floating.push_back(window(0, column({group({1})})));
  struct Case {
    const char* name;
    Workspace workspace;
    std::optional<DockError> error;
  };
  Case cases[] = {
      {"ratio 1 passes", split_of(d::SplitSize::ratio(1.0F)), std::nullopt},
      {"ratio above 1", split_of(d::SplitSize::ratio(1.0000001F)), DockError::InvalidGeometry},
      {"fixed 1000000 passes", split_of(d::SplitSize::fixed_first(1000000.0F)), std::nullopt},
      {"fixed above bound", split_of(d::SplitSize::fixed_first(1000001.0F)), DockError::InvalidGeometry},
      {"negative zero passes", split_of(d::SplitSize::ratio(-0.0F)), std::nullopt},
      {"nan", split_of(d::SplitSize::ratio(NAN)), DockError::InvalidGeometry},
      {"infinity", split_of(d::SplitSize::fixed_second(INFINITY)), DockError::InvalidGeometry},
      {"column width 0", column_of(zero_width), DockError::InvalidGeometry},
      {"group height 0 passes", column_of(zero_height), std::nullopt},
      {"start dock second", with_root(hsplit(tabs({1}), dock(d::DockEdge::Start, {}))), DockError::UnsupportedPlacement},
      {"start dock first", with_root(hsplit(dock(d::DockEdge::Start, {}), tabs({1}))), std::nullopt},
      {"dock under Y split", with_root(vsplit(dock(d::DockEdge::Start, {}), tabs({1}))), DockError::UnsupportedPlacement},
      {"two start docks", with_root(hsplit(dock(d::DockEdge::Start, {}), hsplit(dock(d::DockEdge::Start, {}), tabs({1})))),
       DockError::UnsupportedPlacement},
      {"64 levels pass", with_root(deep_tree(64)), std::nullopt},
      {"65 levels", with_root(deep_tree(65)), DockError::LimitExceeded},
      {"4096 panels pass", with_root(wide_tabs(4096)), std::nullopt},
      {"4097 panels", with_root(wide_tabs(4097)), DockError::LimitExceeded},
      {"tab and window share a panel", d::make_workspace<Panel>(tabs({1}), dup_floating), DockError::DuplicatePanel},
      {"hidden and placed", hidden_placed, DockError::DuplicatePanel},
      {"hidden twice", hidden_twice, DockError::DuplicatePanel},
      {"floated and placed passes", floated_placed, std::nullopt},
      {"newer version first", newer, DockError::NewerVersion},
      {"active out of range", bad_active, DockError::ActiveTabOutOfBounds},
      {"empty workspace", d::make_workspace<Panel>(std::nullopt), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = check(c.workspace);
    EXPECT_EQ(got, c.error) << c.name << ": " << (got ? tessaphon::behavior::to_text(*got) : "valid");
  }
}

TEST(DockWorkspace, ClonesDrawFreshStampsAndEqualityIgnoresHidden) {
  Workspace a = edit_window();
  a.revision = 7;
  const Workspace b = a;
  const Workspace c = a;
  EXPECT_NE(b.instance_id, c.instance_id);
  EXPECT_NE(b.instance_id, a.instance_id);
  EXPECT_EQ(b.revision, 0U);
  Workspace e = a;
  e.hidden.push_back({12, Location{}});
  EXPECT_TRUE(d::dock_workspace_eq(a, e));
  e.layout.floating[0].rect.max_x += 1;
  EXPECT_FALSE(d::dock_workspace_eq(a, e));
}

TEST(DockWorkspace, WindowIdAtTheTopKeepsTheCounterThere) {
  std::vector<d::FloatingWindow<Panel>> floating;
  floating.push_back(window(UINT64_MAX, column({group({1})})));
  EXPECT_EQ(d::make_workspace<Panel>(std::nullopt, floating).layout.next_window_id, UINT64_MAX);
}

TEST(DockLookups, FindsPanelsAndTheirUnits) {
  const Workspace w = edit_window();
  EXPECT_EQ(d::find_panel_location(w.layout, Panel{11}), std::optional<d::PanelLocation>(d::InWindow{0, 0}));
  EXPECT_EQ(d::find_panel_location(w.layout, Panel{8}), std::optional<d::PanelLocation>(d::InColumn{{1, 1}, 0, 1}));
  EXPECT_EQ(d::find_panel_location(w.layout, Panel{5}), std::optional<d::PanelLocation>(d::InNode{{1, 0, 1}}));
  EXPECT_EQ(d::panels_of_unit(w.layout, Panel{4}, d::Unit::Group).value(), (std::vector<Panel>{0, 4}));
  EXPECT_EQ(d::panels_of_unit(w.layout, Panel{5}, d::Unit::Group).value(), (std::vector<Panel>{5}));
  EXPECT_EQ(d::panels_of_unit(w.layout, Panel{7}, d::Unit::Column).value(), (std::vector<Panel>{7, 8, 9}));
  EXPECT_EQ(d::panels_of_unit(w.layout, Panel{7}, d::Unit::Window).error(), DockError::UnsupportedPlacement);
  EXPECT_EQ(d::panels_closed_by(w.layout, Action{d::edit::CloseWindow<Panel>{4}}).error(), DockError::UnsupportedPlacement);
  EXPECT_TRUE(d::panels_closed_by(w.layout, Action{d::edit::CloseOthers<Panel>{7}}).value().empty());
}

TEST(DockLookups, LocatesTreePanelsByTheirNeighbours) {
  const Node n = hsplit(tabs({1}), tabs({2, 3, 4}), 0.3F);
  struct Case { Panel panel; std::optional<Panel> anchor; d::DockPlacement<Panel> placement; };
  const Case cases[] = {
      {3, 2, d::TabPlacement<Panel>{4}},
      {4, 2, d::TabPlacement<Panel>{}},
      {2, 3, d::TabPlacement<Panel>{3}},
      {1, 2, d::SplitPlacement{d::DockSide::Start}},
  };
  for (const auto& c : cases) {
    const auto loc = d::locate_in_tree(n, c.panel);
    ASSERT_TRUE(loc) << c.panel;
    EXPECT_EQ(loc->anchor, c.anchor) << c.panel;
    EXPECT_EQ(loc->placement, c.placement) << c.panel;
  }
  const auto alone = d::locate_in_tree(n, Panel{1});
  EXPECT_EQ(alone->size, d::SplitSize::ratio(0.3F));
  EXPECT_EQ(alone->sibling, (std::vector<Panel>{2, 3, 4}));
}

TEST(DockLookups, TakingPanelsTidiesEmptiedContainers) {
  Workspace w = edit_window();
  d::take_panel(w.layout, Panel{1});  // the start dock keeps its second column
  d::take_panel(w.layout, Panel{2});
  d::take_panel(w.layout, Panel{3});  // the start dock goes and its split with it
  EXPECT_FALSE(d::find_dock_path(w.layout, d::DockEdge::Start));
  EXPECT_TRUE(std::holds_alternative<d::Split<Panel>>(w.layout.root->value));
  d::take_panel(w.layout, Panel{10});
  EXPECT_EQ(w.layout.floating.size(), 1U);
  d::take_panel(w.layout, Panel{11});
  EXPECT_TRUE(w.layout.floating.empty());
  const auto stacked = d::take_panel(w.layout, Panel{5});
  ASSERT_TRUE(stacked);
  EXPECT_TRUE(stacked->open);
  EXPECT_TRUE(d::validate_dock_workspace(w));
}

TEST(DockLookups, ReopenSetKeepsOnlyMutualPartners) {
  Workspace w = d::make_workspace<Panel>(tabs({9}));
  Location a;
  a.closed_with = {1, 2, 3};
  Location b;
  b.closed_with = {1, 2, 3};
  Location c;  // closed with nothing any more
  w.hidden = {{1, a}, {2, b}, {3, c}};
  EXPECT_EQ(d::reopen_set(w, Panel{1}), (std::vector<Panel>{1, 2}));
  EXPECT_EQ(d::reopen_set(w, Panel{3}), (std::vector<Panel>{3}));
  EXPECT_EQ(d::reopen_set(w, Panel{7}), (std::vector<Panel>{7}));
}
