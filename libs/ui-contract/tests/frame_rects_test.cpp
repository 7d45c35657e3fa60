#include "tessaphon/ui_contract/frame_rects.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaphon;

TEST(FrameRects, ARecordCountsOnlyInItsOwnFrame) {
  gui::Context ctx;
  const gui::Id area = gui::id_from_str("area");
  const gui::Rect tab_row{{10, 0}, {200, 24}};
  ui_contract::record_frame_rect(ctx, area, 42, tab_row);
  ui_contract::record_area_frame_rect(ctx, area, gui::Rect{{0, 0}, {800, 600}});
  EXPECT_EQ(ui_contract::frame_record_rect(ctx, area, 42), tab_row);
  EXPECT_EQ(ui_contract::frame_record_rect(ctx, area, 43), std::nullopt);
  EXPECT_EQ(ui_contract::frame_record_rect(ctx, gui::id_from_str("other"), 42), std::nullopt);
  EXPECT_EQ(ui_contract::area_frame_rect(ctx, area), (gui::Rect{{0, 0}, {800, 600}}));
  // The area's own rectangle and a keyed record of the same id do not meet.
  EXPECT_EQ(ui_contract::area_frame_rect(ctx, gui::id_from_str("other")), std::nullopt);

  ctx.run(gui::RawInput{}, [](gui::Context&) {});
  EXPECT_EQ(ui_contract::frame_record_rect(ctx, area, 42), std::nullopt);
  EXPECT_EQ(ui_contract::area_frame_rect(ctx, area), std::nullopt);
  // A record of the new frame replaces the stale table without bringing back its records.
  ui_contract::record_frame_rect(ctx, area, 43, tab_row);
  EXPECT_EQ(ui_contract::frame_record_rect(ctx, area, 43), tab_row);
  EXPECT_EQ(ui_contract::frame_record_rect(ctx, area, 42), std::nullopt);
}

}  // namespace
