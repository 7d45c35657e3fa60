#include "tessaphon/desktop_ui/clip_indicators.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaphon::desktop_ui;

TEST(ClipIndicators, ClearingPutsOutEveryTrackAndTheOneOutside) {
  TrackIndicators tracks{{1, {1}}, {7, {0}}, {9, {0xFFFFFFFFu}}};
  IndicatorState outside{3};
  clear_clip_indicators(tracks, outside);
  EXPECT_EQ(tracks.size(), 3u);
  for (const auto& [track, state] : tracks) EXPECT_EQ(state.clip, 0u) << track;
  EXPECT_EQ(outside.clip, 0u);
  TrackIndicators none;
  outside.clip = 1;
  clear_clip_indicators(none, outside);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(outside.clip, 0u);
}

}  // namespace
