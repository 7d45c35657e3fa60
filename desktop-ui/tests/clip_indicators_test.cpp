#include "tessaphon/desktop_ui/clip_indicators.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/ui_commands.hpp"
#include "tessaphon/tssn/session.hpp"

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


namespace {

namespace tp = tessaphon;

TEST(ClipIndicators, TheClearCommandPutsOutTheWindowsIndicators) {
  AppState state = new_app_state(tp::engine::engine_new(tp::tssn::new_session()), std::nullopt, {});
  state.track_indicators[4].clip = 1;
  state.main_indicator.clip = 1;
  ASSERT_TRUE(dispatch_ui_command(state, "track.clear_clip_indicators", tp::engine::Json::object()));
  EXPECT_EQ(state.track_indicators[4].clip, 0u);
  EXPECT_EQ(state.main_indicator.clip, 0u);
}

}  // namespace
