#include "tessaphon/ui_panels/dock_layout.hpp"

#include <gtest/gtest.h>

#include "tessaphon/ui_panels/host_registration.hpp"

namespace {

using namespace tessaphon;
namespace bd = behavior::dock;
using P = std::uint8_t;

bd::Column<P> column(std::vector<bd::Group<P>> groups, std::optional<float> width) {
  bd::Column<P> c;
  c.groups = std::move(groups);
  c.width = width;
  return c;
}

bd::Group<P> group(P panel, std::optional<float> height = {}, bool minimized = false) {
  bd::Group<P> g;
  g.panels = {panel};
  g.height = height;
  g.minimized = minimized;
  return g;
}

// A start dock beside a vertical split of two tab groups, 100 points fixed at the bottom.
bd::Node<P> fixture() {
  bd::Node<P> dock{bd::Dock<P>{bd::DockEdge::Start, {column({group(1)}, 150)}}};
  return bd::split_node(bd::Axis::X, bd::SplitSize::fixed_first(150), std::move(dock),
                        bd::split_node(bd::Axis::Y, bd::SplitSize::fixed_second(100), bd::tabs_node<P>({2}),
                                       bd::tabs_node<P>({3})));
}

TEST(DockTreeLayout, SplitsShareTheirRectangleInLayoutOrder) {
  const bd::Node<P> root = fixture();
  struct Case {
    bool right_to_left;
    float divider;
    std::vector<bd::Rect> rects;  // the four nodes in layout order after the root
  };
  const Case cases[] = {
      {false, 0, {{0, 0, 150, 600}, {150, 0, 1000, 600}, {150, 0, 1000, 500}, {150, 500, 1000, 600}}},
      {false, 10, {{0, 0, 150, 600}, {160, 0, 1000, 600}, {160, 0, 1000, 490}, {160, 500, 1000, 600}}},
      {true, 0, {{850, 0, 1000, 600}, {0, 0, 850, 600}, {0, 0, 850, 500}, {0, 500, 850, 600}}},
  };
  for (const auto& c : cases) {
    const auto laid = ui_panels::layout_dock_tree(root, {0, 0, 1000, 600}, {c.divider}, c.right_to_left);
    ASSERT_EQ(laid.size(), 5u);
    EXPECT_EQ(laid[0].node, &root);
    EXPECT_EQ(laid[0].rect, (bd::Rect{0, 0, 1000, 600}));
    const std::vector<bd::TreePath> paths{{}, {0}, {1}, {1, 0}, {1, 1}};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(laid[i].path, paths[i]) << i;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(laid[i + 1].rect, c.rects[i]) << i << " rtl " << c.right_to_left;
    EXPECT_TRUE(std::holds_alternative<bd::Dock<P>>(laid[1].node->value));
  }
}

TEST(DockTreeLayout, FixedSizesAndRatiosAreKeptWithinTheRectangle) {
  struct Case {
    bd::SplitSize size;
    float first_width;
  };
  const Case cases[] = {{bd::SplitSize::ratio(0.25F), 100},  {bd::SplitSize::ratio(NAN), 0},
                        {bd::SplitSize::fixed_first(900), 400}, {bd::SplitSize::fixed_second(-5), 400},
                        {bd::SplitSize::fixed_second(150), 250}};
  for (const auto& c : cases) {
    const bd::Node<P> root = bd::split_node(bd::Axis::X, c.size, bd::tabs_node<P>({1}), bd::tabs_node<P>({2}));
    const auto laid = ui_panels::layout_dock_tree(root, {0, 0, 400, 50}, {}, false);
    EXPECT_EQ(laid[1].rect.max_x, c.first_width);
    EXPECT_EQ(laid[2].rect.min_x, c.first_width);
    EXPECT_EQ(laid[2].rect.max_x, 400.0F);
  }
}

TEST(DockColumnLayout, ColumnsAndGroupsShareByTheirSizes) {
  const ui_panels::DockColumnSettings settings{};
  std::vector<bd::Column<P>> columns{column({group(1)}, 100), column({group(2)}, 300), column({group(3)}, 999)};
  columns[2].iconic = true;
  columns[2].iconic_width = 40;
  const auto rects = ui_panels::layout_dock_column<P>(columns, settings, {0, 0, 440, 600});
  EXPECT_EQ(rects, (std::vector<bd::Rect>{{0, 0, 100, 600}, {100, 0, 400, 600}, {400, 0, 440, 600}}));

  const bd::Column<P> stacked = column({group(1, 200), group(2, {}, true), group(3)}, 100);
  EXPECT_EQ(ui_panels::layout_dock_groups(stacked, settings, {0, 0, 100, 624}),
            (std::vector<bd::Rect>{{0, 0, 100, 400}, {0, 400, 100, 424}, {0, 424, 100, 624}}));
}

TEST(HostRegistration, ZeroUntilAHostRegisters) {
  gui::Context ctx;
  EXPECT_EQ(ui_panels::host_registration(ctx), (ui_panels::HostRegistration{0, 0}));
  ui_panels::set_host_registration(ctx, {7, 2});
  EXPECT_EQ(ui_panels::host_registration(ctx), (ui_panels::HostRegistration{7, 2}));
  ui_panels::clear_host_registration(ctx);
  EXPECT_EQ(ui_panels::host_registration(ctx), (ui_panels::HostRegistration{0, 0}));
}

}  // namespace
