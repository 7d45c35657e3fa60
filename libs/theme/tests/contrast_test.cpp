#include "tessaphon/theme/contrast.hpp"

#include <gtest/gtest.h>

#include "tessaphon/theme/derive.hpp"

namespace tessaphon::theme {
namespace {

using R = ColorRole;

ColorTokens grey_palette() {
  ColorTokens palette;
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    set_theme_color(palette, role_at(index), rgba(0x80, 0x80, 0x80));
  }
  palette.surface.panel = kOpaqueWhite;
  palette.overlay.halo = rgba(0, 0, 0, 0x99);
  return palette;
}

TEST(AuditContrast, GivesTheTwoLiteralBackdropsOneMeasureUnderTheHalo) {
  ColorTokens palette = grey_palette();
  palette.overlay.stroke = rgba(0x37, 0x8e, 0xf0);
  const auto rules = contrast_rules().subspan(19, 1);
  const auto measures = audit_contrast(palette, rules, false);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(measures[0].backdrop, R::OverlayHalo);
  EXPECT_EQ(measures[0].foreground, R::OverlayStroke);
  EXPECT_EQ(measures[0].target, 3.0);
  // The halo over white is #666666; over black it stays black.
  const double over_black = contrast_ratio(palette.overlay.stroke, kOpaqueBlack);
  const double over_grey = contrast_ratio(palette.overlay.stroke, rgba(0x66, 0x66, 0x66));
  EXPECT_EQ(measures[0].ratio, std::min(over_black, over_grey));
  EXPECT_EQ(audit_contrast(palette, rules, true)[0].target, 4.5);
}

TEST(AuditContrast, HighContrastChangesTargetsButNotTheShape) {
  const ColorTokens palette = grey_palette();
  const auto normal = audit_contrast(palette, contrast_rules(), false);
  const auto high = audit_contrast(palette, contrast_rules(), true);
  ASSERT_EQ(normal.size(), high.size());
  for (std::size_t index = 0; index < normal.size(); ++index) {
    EXPECT_EQ(normal[index].foreground, high[index].foreground);
    EXPECT_EQ(normal[index].backdrop, high[index].backdrop);
    EXPECT_EQ(normal[index].ratio, high[index].ratio);
    EXPECT_GE(high[index].target, normal[index].target);
  }
  // Rules 3, 6, 11, 21 and 22 act only in high contrast.
  for (const std::size_t rule : {2u, 5u, 10u, 20u, 21u}) {
    EXPECT_EQ(contrast_rules()[rule].target, 0.0) << rule + 1;
  }
}

TEST(AuditContrast, AnInvisibleForegroundReadsAsItsBackdrop) {
  ColorTokens palette = grey_palette();
  palette.line.focus = rgba(0, 0, 0, 0);
  const auto measures = audit_contrast(palette, contrast_rules().first(1), false);
  ASSERT_EQ(measures.size(), 5u);
  for (const ContrastMeasure& m : measures) EXPECT_EQ(m.ratio, 1.0);
}

TEST(MinContrastOver, KeepsTheFirstOfEqualBackdrops) {
  const ColorTokens palette = grey_palette();
  const Backdrop same[] = {{false, R::SurfaceRaised, 0}, {false, R::SurfaceSunken, 0}};
  const auto worst = min_contrast_over(palette, kOpaqueBlack, same);
  ASSERT_TRUE(worst.has_value());
  EXPECT_EQ(worst->color, rgba(0x80, 0x80, 0x80));
  EXPECT_FALSE(min_contrast_over(palette, kOpaqueBlack, {}).has_value());
}

}  // namespace
}  // namespace tessaphon::theme
