#include "window_options.hpp"

#include <gtest/gtest.h>

#include <cmath>

using tessaphon::app::initial_window_size;
using tessaphon::app::LaunchIdentity;
using tessaphon::app::native_window_options;
using tessaphon::desktop_ui::UiState;

namespace {

TEST(WindowOptions, StoredSizeIsUsedOnlyWhenUsable) {
  struct Case { float w, h, want_w, want_h; };
  const Case cases[] = {
      {1280, 800, 1280, 800},
      {960, 600, 960, 600},        // the minimum itself
      {800, 700, 1600, 1000},      // too narrow: both sides fall back
      {1200, 599, 1600, 1000},     // too low
      {20000, 800, 16384, 800},    // each side capped on its own
      {1000, 30000, 1000, 16384},
      {NAN, 800, 1600, 1000},
      {1200, INFINITY, 1600, 1000},
  };
  for (const auto& c : cases) {
    UiState state;
    state.window_size[0] = c.w;
    state.window_size[1] = c.h;
    const auto size = initial_window_size(state);
    EXPECT_EQ(size.x, c.want_w) << c.w << " x " << c.h;
    EXPECT_EQ(size.y, c.want_h) << c.w << " x " << c.h;
  }
}

TEST(WindowOptions, IdentityNamesTheWindowAndItsApplication) {
  UiState state;
  state.window_maximized = true;
  const auto stable = native_window_options(LaunchIdentity::Stable, state);
  EXPECT_EQ(stable.title, "Tessaphon");
  EXPECT_EQ(stable.app_id, "com.vantor.tessaphon");
  EXPECT_TRUE(stable.maximized);
  ASSERT_TRUE(stable.min_inner_size.has_value());
  EXPECT_EQ(stable.min_inner_size->x, 960.0f);
  EXPECT_EQ(stable.min_inner_size->y, 600.0f);
  ASSERT_TRUE(stable.icon.has_value());
  EXPECT_EQ(stable.icon->width, 256u);
  EXPECT_EQ(stable.icon->height, 256u);

  const auto nightly = native_window_options(LaunchIdentity::Nightly, state);
  EXPECT_EQ(nightly.title, "Tessaphon Nightly");
  EXPECT_EQ(nightly.app_id, "com.vantor.tessaphon.nightly-v1");
}

}  // namespace
