#include <gtest/gtest.h>

#include "dock_fixtures.hpp"
#include "tessaphon/behavior/dock/side_placement.hpp"

using namespace dock_fixtures;
using d::DropSide;

namespace {

// Tabs 1 | (start dock: 2) ... (end dock: 3, 4 in two columns), and 5 floating.
Saved sample() {
  Saved s;
  s.root = hsplit(dock(d::DockEdge::Start, {column({group({2})})}),
                  hsplit(tabs({1}), dock(d::DockEdge::End, {column({group({3})}), column({group({4})})})));
  s.floating.push_back(window(1, column({group({5})})));
  s.next_window_id = 2;
  return s;
}

}  // namespace

TEST(DockSidePlacement, ChoosesThePlacementBesideTheTarget) {
  using Placement = d::DockPlacement<Panel>;
  struct Case {
    const char* what;
    Panel target;
    DropSide side;
    std::optional<Placement> placement;
    tessaphon::behavior::DockError error = tessaphon::behavior::DockError::MissingDestination;
  };
  const Case cases[] = {
      {"centre splits", 1, DropSide::Center, Placement{d::SplitPlacement{d::DockSide::Center}}},
      {"floating target splits its group", 5, DropSide::Left, Placement{d::SplitPlacement{d::DockSide::Start}}},
      {"floating bottom", 5, DropSide::Bottom, Placement{d::SplitPlacement{d::DockSide::Bottom}}},
      {"top adds a group above", 3, DropSide::Top, Placement{d::GroupPlacement{false, std::nullopt}}},
      {"bottom of a tab group", 1, DropSide::Bottom, Placement{d::GroupPlacement{true, std::nullopt}}},
      {"left on the start edge", 2, DropSide::Left, Placement{d::ColumnPlacement{false}}},
      {"right on the start edge", 2, DropSide::Right, Placement{d::ColumnPlacement{true}}},
      {"left on the end edge is after", 4, DropSide::Left, Placement{d::ColumnPlacement{true}}},
      {"right on the end edge is before", 3, DropSide::Right, Placement{d::ColumnPlacement{false}}},
      {"left of a tab group has no column", 1, DropSide::Left, std::nullopt},
      {"absent target", 9, DropSide::Center, std::nullopt},
  };
  const Saved layout = sample();
  for (const auto& c : cases) {
    const auto r = d::side_placement(layout, c.target, c.side);
    if (c.placement) {
      ASSERT_TRUE(r) << c.what << ": " << r.error();
      EXPECT_TRUE(*r == *c.placement) << c.what;
    } else {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error(), c.error) << c.what;
    }
  }
}
