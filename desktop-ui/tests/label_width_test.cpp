#include "tessaphon/desktop_ui/label_width.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaphon/ui_contract/fonts/font_defaults.hpp"

namespace {

using namespace tessaphon;

TEST(WidestLabelWidth, TakesTheWidestLabelAsDrawn) {
  gui::Fonts fonts(ui_contract::fonts_builtin_families());
  const auto width = [&](float running, std::vector<std::string_view> keys) {
    return desktop_ui::widest_label_width(fonts, 1.0F, running, keys);
  };
  const float narrow = width(0, {"Grid"});
  const float wide = width(0, {"Nudge and Grid Values"});
  EXPECT_GT(narrow, 10.0F);
  EXPECT_GT(wide, 2 * narrow);
  // The order of the keys does not matter; the widest wins.
  EXPECT_EQ(width(0, {"Grid", "Nudge and Grid Values", "Grid"}), wide);
  EXPECT_EQ(width(0, {"Nudge and Grid Values", "Grid"}), wide);
  // A wider running width stays; no keys leave it as it is.
  EXPECT_EQ(width(1000, {"Grid", "Nudge and Grid Values"}), 1000.0F);
  EXPECT_EQ(width(12.5F, {}), 12.5F);
  // A running width that is not a number takes the labels' width.
  EXPECT_EQ(width(NAN, {"Grid"}), narrow);
  EXPECT_TRUE(std::isnan(width(NAN, {})));
  // An empty label has no width.
  EXPECT_EQ(width(0, {""}), 0.0F);
  // Bigger pixels per point round to finer pixels but keep the width in points.
  EXPECT_NEAR(desktop_ui::widest_label_width(fonts, 2.0F, 0, std::vector<std::string_view>{"Grid"}), narrow, 1.0F);
}

}  // namespace
