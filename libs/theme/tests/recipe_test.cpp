#include "tessaphon/theme/recipe.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaphon::theme {
namespace {

using R = ColorRole;

double lightness(Rgba8 c) {
  return srgb_to_oklab(c).l;
}

TEST(RoleRecipe, StatedRecipes) {
  EXPECT_EQ(role_recipe(R::SurfacePanel, Variant::Light).step, 2);
  EXPECT_EQ(role_recipe(R::SurfacePanel, Variant::Dark).step, 3);
  EXPECT_EQ(role_recipe(R::SurfaceBackground, Variant::Light).kind, RecipeKind::Surface);
  EXPECT_EQ(role_recipe(R::SurfaceBackground, Variant::Dark).step, 2);
  EXPECT_EQ(role_recipe(R::SurfaceKnob, Variant::Light).step, 1);
  EXPECT_EQ(role_recipe(R::SurfaceKnob, Variant::Dark).step, 12);
  const RoleRecipe pressed = role_recipe(R::StatePressed, Variant::Dark);
  EXPECT_EQ(pressed.kind, RecipeKind::Follow);
  EXPECT_EQ(pressed.role, R::StateHover);
  EXPECT_EQ(pressed.step, 5);
  const RoleRecipe on_status = role_recipe(R::TextOnStatus, Variant::Light);
  ASSERT_EQ(on_status.over.size(), 12u);
  EXPECT_EQ(on_status.over.front(), R::GoodSolid);
  EXPECT_EQ(on_status.over.back(), R::InfoSolidPressed);
  EXPECT_EQ(role_recipe(R::BadSolidPressed, Variant::Light).kind, RecipeKind::StatusMix);
  EXPECT_EQ(role_recipe(R::BadSolidPressed, Variant::Light).tone, StatusTone::Bad);
  for (int series = 0; series < 8; ++series) {
    const RoleRecipe light =
        role_recipe(role_at(role_index(R::DataSeries0) + series), Variant::Light);
    EXPECT_EQ(light.oklch, (Oklch{0.56, 0.15, 25.0 + 45.0 * series}));
    EXPECT_EQ(role_recipe(role_at(role_index(R::DataSeries0) + series), Variant::Dark).oklch.l,
              0.72);
  }
  // Every base kind needs only ramps, so nothing base reads another role.
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    for (const Variant v : {Variant::Light, Variant::Dark}) {
      const RoleRecipe recipe = role_recipe(role_at(index), v);
      if (recipe.step != 0) {
        EXPECT_GE(recipe.step, 1);
        EXPECT_LE(recipe.step, 12);
      }
    }
  }
}

TEST(RoleRecipe, StrongStatesKeepAtLeastTheirAmount) {
  ColorTokens derived;
  derived.accent.solid = oklch_to_srgb({0.60, 0.1, 250});
  derived.accent.hover = oklch_to_srgb({0.58, 0.1, 250});
  derived.accent.pressed = oklch_to_srgb({0.45, 0.1, 250});
  ColorTokens palette = derived;
  palette.accent.strong = oklch_to_srgb({0.60, 0.1, 250});
  palette.text.on_strong = kOpaqueWhite;
  const Rgba8 hover = evaluate_dependent_recipe(role_recipe(R::AccentStrongHover, Variant::Light),
                                                palette, derived);
  const Rgba8 pressed = evaluate_dependent_recipe(
      role_recipe(R::AccentStrongPressed, Variant::Light), palette, derived);
  // White text is lighter than the strong colour, so both move darker: hover by the 0.06
  // minimum, pressed by the larger distance the pressed step keeps from the solid.
  const double strong = lightness(palette.accent.strong);
  EXPECT_NEAR(strong - lightness(hover), 0.06, 0.004);
  EXPECT_NEAR(strong - lightness(pressed),
              lightness(derived.accent.solid) - lightness(derived.accent.pressed), 0.004);
  // Dark text moves them the other way.
  palette.text.on_strong = kOpaqueBlack;
  const Rgba8 lighter = evaluate_dependent_recipe(role_recipe(R::AccentStrongHover, Variant::Light),
                                                  palette, derived);
  EXPECT_NEAR(lightness(lighter) - strong, 0.06, 0.004);
}

TEST(RoleRecipe, BestTextAndEdges) {
  ColorTokens palette;
  palette.surface.panel = kOpaqueWhite;
  palette.accent.solid = rgba(0x10, 0x20, 0x60);
  EXPECT_EQ(
      evaluate_dependent_recipe(role_recipe(R::TextOnAccent, Variant::Light), palette, palette),
      kOpaqueWhite);
  palette.accent.solid = rgba(0xf0, 0xe0, 0x60);
  EXPECT_EQ(
      evaluate_dependent_recipe(role_recipe(R::TextOnAccent, Variant::Light), palette, palette),
      kOpaqueBlack);
  // A fully transparent accent shows the white panel, on which black reads best.
  palette.accent.solid = rgba(0x10, 0x20, 0x60, 0);
  EXPECT_EQ(
      evaluate_dependent_recipe(role_recipe(R::TextOnAccent, Variant::Light), palette, palette),
      kOpaqueBlack);
  EXPECT_EQ(evaluate_dependent_recipe(RoleRecipe{.kind = RecipeKind::BestText}, palette, palette),
            kOpaqueWhite);

  palette.surface.panel = oklch_to_srgb({0.95, 0, 0});
  const Rgba8 light =
      evaluate_dependent_recipe(role_recipe(R::EdgeLight, Variant::Light), palette, palette);
  const Rgba8 dark =
      evaluate_dependent_recipe(role_recipe(R::EdgeDark, Variant::Light), palette, palette);
  EXPECT_EQ(light, kOpaqueWhite);
  EXPECT_NEAR(lightness(palette.surface.panel) - lightness(dark), 0.26, 0.004);
}

}  // namespace
}  // namespace tessaphon::theme
