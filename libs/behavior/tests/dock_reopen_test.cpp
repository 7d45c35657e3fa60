#include <gtest/gtest.h>

#include "dock_fixtures.hpp"

using namespace dock_fixtures;
using tessaphon::behavior::DockError;

namespace {
Location anchored(Panel anchor, d::DockPlacement<Panel> placement) {
  Location l;
  l.anchor = anchor;
  l.placement = placement;
  return l;
}
}  // namespace

TEST(DockRestore, RefusesBadLocationsWithTheirSentences) {
  Location ratio_one;
  ratio_one.anchor = Panel{1};
  ratio_one.size = d::SplitSize::ratio(1.0F);
  Location ratio_over = ratio_one;
  ratio_over.size = d::SplitSize::ratio(1.01F);
  Location nan_size = ratio_one;
  nan_size.size = d::SplitSize::ratio(NAN);
  Location fixed_max = ratio_one;
  fixed_max.size = d::SplitSize::fixed_first(1000000.0F);
  Location neg_zero_stack = ratio_one;
  neg_zero_stack.stack = d::StackState{true, -0.0F};
  Location zero_flyout = ratio_one;
  zero_flyout.group = d::GroupLocation{false, {}, 0.0F, {}, {}};
  Location zero_steps = ratio_one;
  zero_steps.group = d::GroupLocation{false, {}, {}, {}, d::ColumnLocation{{}, {}, false, {}, std::uint16_t{0}}};
  Location zero_frame;
  zero_frame.floating = d::Rect{0, 0, 0, 100};
  Location siblings_without_anchor = anchored(1, d::SplitPlacement{d::DockSide::Start});
  siblings_without_anchor.sibling = {2};
  Location siblings_twice = anchored(1, d::SplitPlacement{d::DockSide::Start});
  siblings_twice.sibling = {1, 1};
  struct Case {
    const char* name;
    Location location;
    std::optional<DockError> error;
  };
  const Case cases[] = {
      {"no anchor on a rooted layout", Location{}, DockError::MissingDestination},
      {"anchor gone", anchored(9, d::TabPlacement<Panel>{}), DockError::MissingDestination},
      {"ratio 1", ratio_one, std::nullopt},
      {"ratio above 1", ratio_over, DockError::InvalidGeometry},
      {"nan size", nan_size, DockError::InvalidGeometry},
      {"fixed 1000000", fixed_max, std::nullopt},
      {"stack height -0", neg_zero_stack, std::nullopt},
      {"flyout width 0", zero_flyout, DockError::InvalidGeometry},
      {"steps 0", zero_steps, DockError::InvalidGeometry},
      {"frame of zero width", zero_frame, DockError::InvalidGeometry},
      {"siblings without the anchor", siblings_without_anchor, DockError::UnsupportedPlacement},
      {"a sibling twice", siblings_twice, DockError::UnsupportedPlacement},
  };
  for (const auto& c : cases) {
    Saved layout = d::make_workspace<Panel>(hsplit(tabs({1}), tabs({2}))).layout;
    const Saved before = layout;
    const auto r = d::restore_panel_at<Panel>(layout, 5, c.location);
    EXPECT_EQ(r ? std::nullopt : std::optional(r.error()), c.error) << c.name;
    if (!r) {
      EXPECT_TRUE(layout == before) << c.name;
    }
  }
  Saved layout = d::make_workspace<Panel>(tabs({1})).layout;
  EXPECT_EQ(d::restore_panel_at<Panel>(layout, 1, anchored(1, d::TabPlacement<Panel>{})).error(), DockError::DuplicatePanel);
}

TEST(DockRestore, PutsPanelsBackWhereTheyWere) {
  // An empty layout and no anchor: the panel becomes the root's only tab.
  Saved empty;
  ASSERT_TRUE(d::restore_panel_at<Panel>(empty, 5, Location{}));
  EXPECT_EQ(*empty.root, tabs({5}));

  // A Tab location whose `before` left the group: appended at the end.
  Saved moved = d::make_workspace<Panel>(hsplit(tabs({1, 2}), tabs({3}))).layout;
  ASSERT_TRUE(d::restore_panel_at<Panel>(moved, 5, anchored(1, d::TabPlacement<Panel>{3})));
  EXPECT_EQ(d::panels_of_unit(moved, Panel{5}, d::Unit::Group).value(), (std::vector<Panel>{1, 2, 5}));

  // A split location beside its siblings wraps exactly that subtree, stacked if it was.
  Saved split = d::make_workspace<Panel>(vsplit(tabs({1}), hsplit(tabs({2}), tabs({3})))).layout;
  Location beside = anchored(2, d::SplitPlacement{d::DockSide::Top});
  beside.sibling = {2, 3};
  beside.size = d::SplitSize::ratio(0.3F);
  beside.stack = d::StackState{false, 80.0F};
  ASSERT_TRUE(d::restore_panel_at<Panel>(split, 5, beside));
  const auto& lower = std::get<d::Split<Panel>>(std::get<d::Split<Panel>>(split.root->value).second->value);
  EXPECT_EQ(lower.axis, d::Axis::Y);
  EXPECT_EQ(lower.size, d::SplitSize::ratio(0.3F));
  EXPECT_EQ(*lower.first, (Node{d::Stack<Panel>{{{5, false, 80.0F}}}}));

  // A floating location whose anchor now floats joins the anchor instead.
  std::vector<d::FloatingWindow<Panel>> floating;
  floating.push_back(window(0, column({group({7})})));
  Saved floats = d::make_workspace<Panel>(tabs({1}), floating).layout;
  Location was_floating = anchored(7, d::TabPlacement<Panel>{});
  was_floating.floating = d::Rect{0, 0, 100, 100};
  ASSERT_TRUE(d::restore_panel_at<Panel>(floats, 5, was_floating));
  EXPECT_EQ(floats.floating.size(), 1U);
  EXPECT_EQ(floats.floating[0].column.groups[0].panels, (std::vector<Panel>{7, 5}));
}

TEST(DockReopen, FollowsHiddenAnchorsAndTurnsTheirPlacesRound) {
  // 5 was anchored on 6, which was split off to the right of 1; 6 is hidden too.
  Workspace w = d::make_workspace<Panel>(tabs({1}));
  Location own = anchored(6, d::SplitPlacement{d::DockSide::Bottom});
  own.size = d::SplitSize::ratio(0.6F);
  Location six = anchored(1, d::SplitPlacement{d::DockSide::End});
  w.hidden = {{5, own}, {6, six}};
  ASSERT_TRUE(d::reopen_hidden_panel<Panel>(w.hidden, w.layout, 5));
  EXPECT_EQ(d::location_of_panel(w.layout, Panel{5}).value().anchor, Panel{1});
  const Location& rewritten = d::find_pair(w.hidden, Panel{6})->second;
  EXPECT_EQ(rewritten.anchor, Panel{5});
  EXPECT_EQ(rewritten.placement, (d::DockPlacement<Panel>{d::SplitPlacement{d::DockSide::Top}}));
  EXPECT_EQ(rewritten.size, d::SplitSize::ratio(0.6F));
  EXPECT_TRUE(rewritten.sibling.empty());

  // Two hidden panels anchored on each other: nothing to stand on.
  Workspace loop = d::make_workspace<Panel>(tabs({1}));
  loop.hidden = {{5, anchored(6, d::TabPlacement<Panel>{})}, {6, anchored(5, d::TabPlacement<Panel>{})}};
  const Saved before = loop.layout;
  EXPECT_EQ(d::reopen_hidden_panel<Panel>(loop.hidden, loop.layout, 5).error(), DockError::MissingDestination);
  EXPECT_TRUE(loop.layout == before);
}
