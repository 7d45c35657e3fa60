#include "tessaphon/behavior/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessaphon::behavior;

constexpr Rect kArea{{0, 0}, {500, 300}};

TEST(Grid, SharesSplitTheWidthTheOtherColumnsLeave) {
  const GridTrack tracks[] = {{kGridFixed, 100}, {kGridShare, 1}, {kGridShare, 3}};
  struct Case {
    const char* what;
    GridMeasure measure;
    std::vector<float> widths;
  };
  const Case cases[] = {
      {"no minimum", {}, {100, 95, 285}},
      {"a minimum above the share widens it", {{}, {}, {0, 120, 0}}, {100, 120, 285}},
      {"a NaN minimum is ignored", {{}, {}, {0, NAN, 0}}, {100, 95, 285}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_new(kArea, false, tracks, c.measure, 10, 5).widths, c.widths) << c.what;
  EXPECT_EQ(grid_track_start_widths(
                std::vector<GridTrack>{{kGridAuto, 9}, {2, 9}, {3, 9}, {kGridShare, 9}, {kGridFixed, 9}, {77, 8}},
                std::vector<float>{40}),
            (std::vector<float>{40, 0, 0, 0, 9, 8}));
}

TEST(Grid, AutoColumnsWidenWhileCellsArePlaced) {
  const GridTrack tracks[] = {{kGridAuto, 0}, {kGridFixed, 50}};
  GridState s = grid_new(kArea, false, tracks, {{80}, {20, 30}, {}}, 10, 5);
  EXPECT_EQ(grid_place_cell(s, 150, 12), (Rect{{0, 0}, {150, 20}}));
  EXPECT_EQ(grid_place_cell(s, 40, 50), (Rect{{160, 0}, {210, 20}}));  // 70 further right than at 80
  EXPECT_EQ(grid_place_cell(s, 10, 10), (Rect{{0, 25}, {150, 55}}));
  EXPECT_EQ(grid_place_cell(s, 10, 10), (Rect{{160, 25}, {210, 55}}));
  EXPECT_EQ(grid_place_cell(s, 10, 7), (Rect{{0, 60}, {150, 67}}));  // row beyond the measured rows
  EXPECT_EQ(s.seen_widths, (std::vector<float>{150, 40}));
  EXPECT_EQ(s.seen_heights, (std::vector<float>{50, 10, 7}));
}

TEST(Grid, WithoutTracksEveryCellTakesARow) {
  GridState s = grid_new(kArea, false, {}, {}, 10, 5);
  EXPECT_EQ(grid_place_cell(s, 30, 10), (Rect{{0, 0}, {30, 10}}));
  EXPECT_EQ(grid_place_cell(s, 60, 10), (Rect{{0, 0}, {60, 10}}));  // no measured rows: no offset
  GridState measured = grid_new(kArea, false, {}, {{}, {10, 10}, {}}, 10, 5);
  grid_place_cell(measured, 30, 10);
  EXPECT_EQ(grid_place_cell(measured, 60, 10), (Rect{{0, 15}, {60, 25}}));
}

TEST(Grid, RightToLeftStartsAtTheRightEdge) {
  const GridTrack tracks[] = {{kGridFixed, 100}, {kGridFixed, 50}};
  GridState s = grid_new(kArea, true, tracks, {}, 10, 5);
  EXPECT_EQ(grid_place_cell(s, 1, 1), (Rect{{400, 0}, {500, 1}}));
  EXPECT_EQ(grid_place_cell(s, 1, 1), (Rect{{340, 0}, {390, 1}}));
}

TEST(Grid, CellRoomAndPeek) {
  const GridTrack tracks[] = {{kGridAuto, 0}, {kGridShare, 1}, {kGridFixed, 60}};
  GridState measuring = grid_new_measuring(kArea, true, tracks, {{999, 999, 999}, {}, {30, 40, 0}}, 10, 5);
  measuring.measuring = true;
  EXPECT_EQ(measuring.tracks[1].tag, kGridAuto);
  EXPECT_TRUE(measuring.is_share[1]);
  EXPECT_EQ(measuring.widths[0], 30.0F);  // measured widths of the last pass do not count
  EXPECT_TRUE(std::isinf(grid_cell_room(measuring).first));
  const Rect peek = grid_peek_cell(measuring);
  EXPECT_EQ(peek.min.x, 0.0F);  // right to left uses the rect width for an infinite room
  EXPECT_TRUE(std::isinf(peek.max.x));

  GridState s = grid_new(kArea, false, tracks, {{100, 0, 0}, {}, {30, 40, 0}}, 10, 5);
  // Auto room: 500 - share minimum 40 - fixed 60 - gaps 20.
  EXPECT_EQ(grid_cell_room(s), (std::pair<float, float>{380, 300}));
  s.auto_room_mode = true;
  EXPECT_EQ(grid_cell_room(s).first, 380.0F);
  grid_place_cell(s, 100, 10);
  EXPECT_EQ(grid_cell_room(s).first, s.widths[1]);
  EXPECT_EQ(grid_peek_cell(s), (Rect{{110, 0}, {110 + s.widths[1], 300}}));
}

TEST(Grid, WantsAnotherPassWhenContentOutgrowsItsShare) {
  const GridTrack tracks[] = {{kGridFixed, 100}, {kGridShare, 1}, {kGridShare, 3}};
  const auto after = [&](float w1) {
    GridState s = grid_new(kArea, false, tracks, {}, 10, 5);
    grid_place_cell(s, 100, 10);
    grid_place_cell(s, w1, 10);
    grid_place_cell(s, 10, 10);
    return grid_wants_remeasure(s);
  };
  EXPECT_FALSE(after(95.4F));
  EXPECT_TRUE(after(95.6F));
  GridState one = grid_new(kArea, false, std::vector<GridTrack>{{kGridAuto, 0}}, {}, 10, 5);
  grid_place_cell(one, 9000, 10);
  EXPECT_FALSE(grid_wants_remeasure(one));
  GridState wide = grid_new(kArea, false, std::vector<GridTrack>{{kGridAuto, 0}, {kGridAuto, 0}}, {}, 10, 5);
  grid_place_cell(wide, 300, 10);
  grid_place_cell(wide, 200, 10);
  EXPECT_TRUE(grid_wants_remeasure(wide));  // 510 needed in 500
}

}  // namespace
