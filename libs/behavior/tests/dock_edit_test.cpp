#include <gtest/gtest.h>

#include "dock_fixtures.hpp"

using namespace dock_fixtures;
using tessaphon::behavior::DockError;

namespace {
const d::PanelTest<Panel> kNever = d::never_policy<Panel>;

std::optional<DockError> run(Saved& layout, const Action& a) {
  const auto r = d::apply_dock_action<Panel>(layout, a, kNever);
  return r ? std::nullopt : std::optional(r.error());
}
}  // namespace

// Each edit's number checks and lookups, on the fixture layout.
TEST(DockEdits, RefuseBadNumbersAndMissingPlaces) {
  std::vector<bool> deep(64, false);
  struct Case {
    const char* name;
    Action edit;
    std::optional<DockError> error;
  };
  const Case cases[] = {
      {"move onto itself", d::edit::Move<Panel>{4, 4, d::TabPlacement<Panel>{}}, DockError::UnsupportedPlacement},
      {"move before itself in its group", d::edit::Move<Panel>{4, 0, d::TabPlacement<Panel>{4}}, std::nullopt},
      {"move beside an absent anchor", d::edit::Move<Panel>{4, 12, d::TabPlacement<Panel>{}}, DockError::MissingDestination},
      {"open a placed panel", d::edit::Open<Panel>{9, std::nullopt}, std::nullopt},
      {"open without anchor on a rooted layout", d::edit::Open<Panel>{12, std::nullopt}, DockError::MissingDestination},
      {"resize along a 64-step path", d::edit::ResizeSplit<Panel>{deep, d::SplitSize::ratio(0.5F)}, DockError::LimitExceeded},
      {"ratio 1.5", d::edit::ResizeSplit<Panel>{{}, d::SplitSize::ratio(1.5F)}, DockError::InvalidGeometry},
      {"fixed 1500", d::edit::ResizeSplit<Panel>{{}, d::SplitSize::fixed_first(1500.0F)}, std::nullopt},
      {"resize a leaf", d::edit::ResizeSplit<Panel>{{false}, d::SplitSize::ratio(0.5F)}, DockError::MissingDestination},
      {"column width 0", d::edit::ResizeColumn<Panel>{7, 0.0F}, DockError::InvalidGeometry},
      {"column width of a tree panel", d::edit::ResizeColumn<Panel>{4, 10.0F}, DockError::UnsupportedPlacement},
      {"stack height 0", d::edit::ResizeStack<Panel>{5, 0.0F}, std::nullopt},
      {"group height 0", d::edit::ResizeGroup<Panel>{8, 0.0F}, std::nullopt},
      {"flyout width 0", d::edit::ResizeFlyoutWidth<Panel>{8, 0.0F}, DockError::InvalidGeometry},
      {"iconic width 0", d::edit::ResizeIconic<Panel>{8, 0.0F}, DockError::InvalidGeometry},
      {"flyout offset -500", d::edit::MoveFlyoutTop<Panel>{8, -500.0F}, std::nullopt},
      {"flyout of a tree panel", d::edit::MoveFlyoutTop<Panel>{4, 5.0F}, DockError::UnsupportedPlacement},
      {"steps 0", d::edit::SetColumnSteps<Panel>{7, 0}, DockError::InvalidGeometry},
      {"iconic on a tree panel", d::edit::SetIconic<Panel>{4, true}, DockError::UnsupportedPlacement},
      {"close an absent panel", d::edit::Close<Panel>{12}, DockError::MissingPanel},
      {"stack entry of a tab", d::edit::SetStackOpen<Panel>{4, false}, DockError::MissingPanel},
      {"float at zero width", d::edit::Float<Panel>{4, {5, 5, 5, 100}}, DockError::InvalidGeometry},
      {"move frame of a docked panel", d::edit::MoveFloating<Panel>{4, {0, 0, 10, 10}, std::nullopt}, DockError::MissingPanel},
      {"native placement of a docked panel", d::edit::SetNative<Panel>{4, std::nullopt}, DockError::UnsupportedPlacement},
      {"native placement too small", d::edit::SetNative<Panel>{10, native_of(0, 400)},
       DockError::InvalidGeometry},
      {"close the window of a docked panel", d::edit::CloseWindow<Panel>{4}, DockError::UnsupportedPlacement},
      {"column unit of a tree panel", d::edit::MoveColumn<Panel>{4, d::target::NewDock{d::DockEdge::End}}, DockError::UnsupportedPlacement},
      {"new start dock where one has columns", d::edit::MovePanel<Panel>{4, d::target::NewDock{d::DockEdge::Start}},
       DockError::UnsupportedPlacement},
      {"column beside a floating panel", d::edit::MovePanel<Panel>{4, d::target::At<Panel>{10, d::ColumnPlacement{true}}},
       DockError::UnsupportedPlacement},
      {"edge at the centre", d::edit::MovePanel<Panel>{4, d::target::At<Panel>{0, d::EdgePlacement{d::DockSide::Center}}},
       DockError::UnsupportedPlacement},
      {"group height 2000000", d::edit::MoveGroup<Panel>{8, d::target::At<Panel>{7, d::GroupPlacement{true, 2e6F}}},
       DockError::InvalidGeometry},
      {"tab before a panel of another group", d::edit::MovePanel<Panel>{4, d::target::At<Panel>{7, d::TabPlacement<Panel>{8}}},
       DockError::MissingDestination},
      {"sized split beside the root", d::edit::OpenAt<Panel>{12, 1, d::SplitSizedPlacement{d::DockSide::End, {}, {}}},
       DockError::UnsupportedPlacement},
  };
  for (const auto& c : cases) {
    Saved layout = edit_window().layout;
    EXPECT_EQ(run(layout, c.edit), c.error) << c.name;
  }
}

TEST(DockEdits, PlaceAndTakeShapeTheTree) {
  // A split beside the root tab group.
  Saved layout = d::make_workspace<Panel>(tabs({1})).layout;
  ASSERT_FALSE(run(layout, d::edit::OpenAt<Panel>{2, 1, d::SplitPlacement{d::DockSide::Start}}));
  EXPECT_EQ(*layout.root, hsplit(tabs({2}), tabs({1}), 0.5F));
  ASSERT_FALSE(run(layout, d::edit::OpenAt<Panel>{3, 1, d::SplitPlacement{d::DockSide::Bottom}}));
  EXPECT_EQ(*layout.root, hsplit(tabs({2}), vsplit(tabs({1}), tabs({3}))));
  // Centre splits insert right after the anchor, also in a dock group.
  Saved fixture = edit_window().layout;
  ASSERT_FALSE(run(fixture, d::edit::OpenAt<Panel>{12, 8, d::SplitPlacement{d::DockSide::Center}}));
  EXPECT_EQ(d::panels_of_unit(fixture, Panel{12}, d::Unit::Group).value(), (std::vector<Panel>{8, 12, 9}));
  // A new column inherits its neighbour's width.
  Saved widths = edit_window().layout;
  std::get<d::Dock<Panel>>(d::node_at(*widths.root, {0})->value).columns[0].width = 240.0F;
  ASSERT_FALSE(run(widths, d::edit::MovePanel<Panel>{4, d::target::At<Panel>{1, d::ColumnPlacement{true}}}));
  const auto& start = std::get<d::Dock<Panel>>(d::node_at(*widths.root, {0})->value);
  ASSERT_EQ(start.columns.size(), 3U);
  EXPECT_EQ(start.columns[1].width, 240.0F);
  // The end edge wraps the central region with the new tabs second at three quarters.
  Saved edge = edit_window().layout;
  ASSERT_FALSE(run(edge, d::edit::MovePanel<Panel>{4, d::target::At<Panel>{0, d::EdgePlacement{d::DockSide::End}}}));
  const auto& centre = std::get<d::Split<Panel>>(d::node_at(*edge.root, {1, 0})->value);
  EXPECT_EQ(centre.size, d::SplitSize::ratio(0.75F));
  EXPECT_EQ(*centre.second, tabs({4}));
}

TEST(DockEdits, FloatingWindowsKeepOrDrawTheirIds) {
  Saved layout = d::make_workspace<Panel>(tabs({1, 2})).layout;
  ASSERT_FALSE(run(layout, d::edit::Float<Panel>{2, {0, 0, 100, 100}}));
  ASSERT_FALSE(run(layout, d::edit::Float<Panel>{12, {0, 0, 100, 100}}));  // an unplaced panel floats too
  ASSERT_EQ(layout.floating.size(), 2U);
  EXPECT_EQ(layout.floating[0].id, 0U);
  EXPECT_EQ(layout.floating[1].id, 1U);
  // Alone in its window: floating again keeps the id; moving it as a panel draws a new one.
  ASSERT_FALSE(run(layout, d::edit::Float<Panel>{2, {50, 50, 150, 150}}));
  EXPECT_EQ(layout.floating.back().id, 0U);
  EXPECT_EQ(layout.next_window_id, 2U);
  ASSERT_FALSE(run(layout, d::edit::MovePanel<Panel>{2, d::target::Float{{60, 60, 160, 160}, d::DockEdge::Start}}));
  EXPECT_EQ(layout.floating.back().id, 2U);
  EXPECT_FALSE(layout.floating.back().edge);  // not iconic: the edge is dropped
  // A column of a floating window carries its frame width and id.
  auto piece = d::take_group<Panel>(layout, 2, d::Unit::Column);
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->origin, 2U);
  EXPECT_EQ(piece->column.width, 100.0F);
  // Setting a window's column iconic drops its edge.
  layout.floating[0].edge = d::DockEdge::End;
  ASSERT_FALSE(run(layout, d::edit::SetIconic<Panel>{12, true}));
  EXPECT_FALSE(layout.floating[0].edge);
}

TEST(DockEdits, UnitsComeOutWhole) {
  Saved layout = d::make_workspace<Panel>(vsplit(tabs({1}), stack({2, 3, 4}))).layout;
  std::get<d::Stack<Panel>>(d::node_at(*layout.root, {1})->value).entries[1] = {3, false, 40.0F};
  auto piece = d::take_group<Panel>(layout, 3, d::Unit::Group);
  ASSERT_TRUE(piece);
  EXPECT_TRUE(piece->column.groups[0].minimized);
  EXPECT_EQ(piece->column.groups[0].height, 40.0F);
  ASSERT_TRUE(d::take_group<Panel>(layout, 1, d::Unit::Group));
  EXPECT_EQ(*layout.root, stack({2, 4}));
  EXPECT_EQ(d::take_group<Panel>(layout, 9, d::Unit::Group).error(), DockError::MissingPanel);
  EXPECT_EQ(d::take_group<Panel>(layout, 9, d::Unit::Window).error(), DockError::UnsupportedPlacement);
  // The end dock's only column goes, and with it the dock and its split.
  Saved fixture = edit_window().layout;
  ASSERT_TRUE(d::take_group<Panel>(fixture, 7, d::Unit::Column));
  EXPECT_FALSE(d::find_dock_path(fixture, d::DockEdge::End));
  EXPECT_TRUE(d::validate_layout(fixture));
  // A group move onto one of its own panels changes nothing.
  Saved same = edit_window().layout;
  ASSERT_FALSE(run(same, d::edit::MoveGroup<Panel>{8, d::target::At<Panel>{9, d::TabPlacement<Panel>{}}}));
  EXPECT_TRUE(same == edit_window().layout);
}
