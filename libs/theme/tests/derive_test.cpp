#include "tessaphon/theme/derive.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tessaphon/theme/builtins.hpp"
#include "tessaphon/theme/contrast.hpp"
#include "tessaphon/theme/recipe.hpp"

namespace tessaphon::theme {
namespace {

using R = ColorRole;

// A theme with no overrides at all: every colour comes from the seeds.
DesignTheme plain_theme() {
  DesignTheme theme;
  theme.id = *parse_identifier("plain");
  theme.name = "plain";
  theme.seeds = {rgba(0x53, 0x53, 0x53),
                 rgba(0x37, 0x8e, 0xf0),
                 {rgba(0x85, 0xdc, 0x6a), rgba(0xe8, 0xb0, 0x46), rgba(0xec, 0x5b, 0x62),
                  rgba(0x37, 0x8e, 0xf0)}};
  return theme;
}

std::vector<Variant> variants_of(const DesignTheme& theme) {
  switch (theme.variants) {
    case ThemeVariants::Light:
      return {Variant::Light};
    case ThemeVariants::Dark:
      return {Variant::Dark};
    case ThemeVariants::Both:
      break;
  }
  return {Variant::Light, Variant::Dark};
}

// Whether a repair could ever reach the rule's target: black or white reaching it over every
// backdrop is the loosest test of that.
bool reachable(const ColorTokens& palette, const ContrastMeasure& m) {
  for (const ContrastRule& rule : contrast_rules()) {
    for (const ColorRole fg : rule.foregrounds) {
      if (fg != m.foreground) continue;
      for (const Backdrop& b : rule.backdrops) {
        const ColorRole key = b.is_literal ? R::OverlayHalo : b.role;
        if (key != m.backdrop) continue;
        if (std::max(contrast_over(palette, kOpaqueWhite, b),
                     contrast_over(palette, kOpaqueBlack, b)) < m.target) {
          return false;
        }
      }
    }
  }
  return true;
}

TEST(DerivePalette, HoldsItsPromisesOnEveryBuiltinTheme) {
  for (const DesignTheme& theme : builtin_themes()) {
    for (const Variant variant : variants_of(theme)) {
      for (const bool high : {false, true}) {
        SCOPED_TRACE(std::string(theme.id.text()) +
                     (variant == Variant::Dark ? " dark" : " light") +
                     (high ? " high contrast" : ""));
        const ColorTokens palette = derive_palette(theme, std::nullopt, variant, high);
        const VariantOverrides& own = of_variant(theme.overrides, variant);
        // In high contrast even hand-set colours are repaired; otherwise they stand as written.
        if (!high) {
          for (const auto& [role, colour] : own.colours) {
            EXPECT_EQ(theme_color(palette, role), colour) << color_role_name(role);
          }
        }
        if (!own.colours.contains(R::AccentBorder)) {
          EXPECT_EQ(palette.accent.border, palette.accent.solid);
        }
        for (const ContrastMeasure& m : audit_contrast(palette, contrast_rules(), high)) {
          // A hand-set foreground outside high contrast keeps its colour; only movable backdrops
          // can help it, so its target is not a promise.
          if (!high && own.colours.contains(m.foreground)) continue;
          if (!reachable(palette, m)) continue;
          // Backdrops the theme set by hand cannot move, and text on them may fall short.
          if (own.colours.contains(m.backdrop)) continue;
          EXPECT_GE(m.ratio, m.target)
              << color_role_name(m.foreground) << " over " << color_role_name(m.backdrop);
        }
      }
    }
  }
}

bool near_channels(Rgba8 a, Rgba8 b, int tolerance) {
  const auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
  return close(red_of(a), red_of(b)) && close(green_of(a), green_of(b)) &&
         close(blue_of(a), blue_of(b));
}

// Surfaces follow their anchor: an overridden panel's chroma and hue, an overridden base role's
// look over the panel, or else the neutral seed's chroma and hue scaled by the step.
TEST(DerivePalette, SurfacesFollowTheirAnchorsOnEveryBuiltinTheme) {
  for (const DesignTheme& theme : builtin_themes()) {
    for (const Variant variant : variants_of(theme)) {
      for (const bool high : {false, true}) {
        SCOPED_TRACE(std::string(theme.id.text()) +
                     (variant == Variant::Dark ? " dark" : " light") +
                     (high ? " high contrast" : ""));
        std::map<ColorRole, Rgba8> entries = of_variant(theme.overrides, variant).colours;
        if (high) {
          for (const auto& [role, colour] : of_variant(theme.high_contrast, variant).colours)
            entries[role] = colour;
        }
        const SeedOverrides& seeds = theme.seed_overrides[static_cast<std::size_t>(variant)];
        const Oklch seed =
            oklab_to_oklch(srgb_to_oklab(seeds.neutral.value_or(theme.seeds.neutral)));
        const Rgba8 derived_panel =
            tonal_ramp(seeds.neutral.value_or(theme.seeds.neutral), variant, RampMode::Neutral)
                .step(role_recipe(R::SurfacePanel, variant).step);
        const Rgba8 panel =
            entries.contains(R::SurfacePanel) ? entries.at(R::SurfacePanel) : derived_panel;
        const bool follows = panel != derived_panel;
        const Oklch anchor = oklab_to_oklch(srgb_to_oklab(panel));
        const ColorTokens palette = derive_palette(theme, std::nullopt, variant, high);
        for (std::size_t index = 0; index < kColorRoleCount; ++index) {
          const ColorRole role = role_at(index);
          const RoleRecipe recipe = role_recipe(role, variant);
          if (recipe.kind != RecipeKind::Surface && recipe.kind != RecipeKind::Follow) continue;
          if (entries.contains(role)) continue;
          double chroma =
              follows ? anchor.c
                      : ramp_chroma_scale(recipe.step) * std::min(seed.c, kNeutralChromaCap);
          double hue = follows ? anchor.h : seed.h;
          if (recipe.kind == RecipeKind::Follow && entries.contains(recipe.role)) {
            const Oklch base =
                oklab_to_oklch(srgb_to_oklab(flatten_over(entries.at(recipe.role), panel)));
            chroma = base.c;
            hue = base.h;
          }
          const Rgba8 actual = theme_color(palette, role);
          const Rgba8 expected = oklch_to_srgb({srgb_to_oklab(actual).l, chroma, hue});
          EXPECT_TRUE(near_channels(actual, expected, 2))
              << color_role_name(role) << std::hex << " " << actual << " " << expected;
        }
      }
    }
  }
}

TEST(DerivePalette, WithoutOverridesTakesRampSteps) {
  const DesignTheme theme = plain_theme();
  const TonalRamp neutral = tonal_ramp(theme.seeds.neutral, Variant::Light, RampMode::Neutral);
  const ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  EXPECT_EQ(palette.surface.panel, neutral.step(2));
  EXPECT_EQ(palette.surface.background, neutral.step(3));
  EXPECT_EQ(palette.text.normal, neutral.step(12));
  EXPECT_EQ(palette.accent.solid, theme.seeds.accent);
  EXPECT_EQ(palette.accent.border, palette.accent.solid);
  EXPECT_EQ(palette.line.knob_edge, palette.text.muted);
  EXPECT_EQ(palette.line.frame, palette.line.control_edge);
  const ColorTokens dark = derive_palette(theme, std::nullopt, Variant::Dark, false);
  EXPECT_EQ(dark.line.knob_edge, rgba(0, 0, 0, 0));
  EXPECT_EQ(dark.line.frame,
            tonal_ramp(theme.seeds.neutral, Variant::Dark, RampMode::Neutral).step(1));
}

TEST(DerivePalette, SeedOverridesReplaceOnlyTheSeedsTheyName) {
  DesignTheme theme = plain_theme();
  theme.seed_overrides[0].neutral = rgba(0xf0, 0xee, 0xf3);
  theme.seed_overrides[0].good = rgba(0x4e, 0x71, 0x2e);
  const ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  // Status and accent backgrounds are ramp steps that contrast repair never moves.
  const auto step3 = [](Rgba8 seed) {
    return tonal_ramp(seed, Variant::Light, RampMode::Chromatic).step(3);
  };
  EXPECT_EQ(palette.status.good.bg, step3(rgba(0x4e, 0x71, 0x2e)));
  EXPECT_EQ(palette.status.bad.bg, step3(theme.seeds.status.bad));
  EXPECT_EQ(palette.accent.soft, step3(theme.seeds.accent));
  EXPECT_EQ(palette.surface.panel,
            tonal_ramp(rgba(0xf0, 0xee, 0xf3), Variant::Light, RampMode::Neutral).step(2));
  // The dark variant has no override and keeps the theme's seeds.
  EXPECT_EQ(derive_palette(theme, std::nullopt, Variant::Dark, false).status.good.bg,
            tonal_ramp(theme.seeds.status.good, Variant::Dark, RampMode::Chromatic).step(3));
}

TEST(DerivePalette, AnOverriddenPanelCarriesEverySurfaceWithItsChroma) {
  DesignTheme theme = plain_theme();
  const ColorTokens before = derive_palette(theme, std::nullopt, Variant::Light, false);
  theme.overrides.light.colours[R::SurfacePanel] = before.surface.panel;
  EXPECT_EQ(derive_palette(theme, std::nullopt, Variant::Light, false), before);

  const Rgba8 warm = oklch_to_srgb({0.93, 0.02, 70});
  theme.overrides.light.colours[R::SurfacePanel] = warm;
  const ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  const Oklch panel = oklab_to_oklch(srgb_to_oklab(warm));
  const double offset = panel.l - ramp_lightness(Variant::Light, 2);
  for (const auto& [role, step] : {std::pair{R::SurfaceRaised, 1}, std::pair{R::LineDivider, 6},
                                   std::pair{R::LineBorder, 7}, std::pair{R::StateSelected, 5}}) {
    EXPECT_EQ(theme_color(palette, role),
              oklch_to_srgb({ramp_lightness(Variant::Light, step) + offset, panel.c, panel.h}))
        << color_role_name(role);
  }
}

TEST(DerivePalette, ATranslucentHoverCarriesPressedAsItLooksOverThePanel) {
  DesignTheme theme = plain_theme();
  const Rgba8 hover = rgba(0x40, 0x60, 0xa0, 0x40);
  theme.overrides.light.colours[R::StateHover] = hover;
  const ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  EXPECT_EQ(palette.state.hover, hover);
  const Oklch flat = oklab_to_oklch(srgb_to_oklab(flatten_over(hover, palette.surface.panel)));
  const double offset = flat.l - ramp_lightness(Variant::Light, 3);
  const Rgba8 expected =
      oklch_to_srgb({ramp_lightness(Variant::Light, 4) + offset, flat.c, flat.h});
  // Contrast repair may move the pressed colour on toward its anchor, but never off its hue.
  const Oklch pressed = oklab_to_oklch(srgb_to_oklab(palette.state.pressed));
  const Oklch wanted = oklab_to_oklch(srgb_to_oklab(expected));
  EXPECT_NEAR(pressed.h, wanted.h, 2.0);
  EXPECT_NEAR(pressed.l, wanted.l, 0.01);
}

TEST(DerivePalette, DependentRolesFollowAnOverriddenSourceButNotAnOverriddenSelf) {
  DesignTheme theme = plain_theme();
  const Rgba8 accent = rgba(0x10, 0x50, 0xb0);
  theme.overrides.light.colours[R::AccentSolid] = accent;
  ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  EXPECT_EQ(palette.accent.solid, accent);
  EXPECT_EQ(palette.accent.border, accent);
  EXPECT_EQ(palette.overlay.line, accent);
  EXPECT_EQ(palette.overlay.handle_stroke, accent);
  EXPECT_EQ(palette.accent.strong, accent);
  EXPECT_EQ(palette.state.text_selection, with_alpha(accent, 70));

  const Rgba8 border = rgba(0x99, 0x22, 0x22);
  theme.overrides.light.colours[R::AccentBorder] = border;
  palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  EXPECT_EQ(palette.accent.border, border);
}

TEST(DerivePalette, HandSetTextMovesOnlyTheDerivedBackdrops) {
  DesignTheme theme = plain_theme();
  const Rgba8 grey = rgba(0x90, 0x90, 0x90);
  theme.overrides.light.colours[R::TextNormal] = grey;
  const ColorTokens derived = derive_palette(plain_theme(), std::nullopt, Variant::Light, false);
  const ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  EXPECT_EQ(palette.text.normal, grey);
  // The panel, the chrome and the control surface do not move; of the others, every one the
  // text can read on at its anchor's lightness is moved until it reaches 4.5.
  EXPECT_EQ(palette.surface.panel, derived.surface.panel);
  EXPECT_EQ(palette.surface.chrome, derived.surface.chrome);
  for (const ColorRole role :
       {R::SurfaceBackground, R::SurfaceRaised, R::SurfaceSunken, R::StateHover, R::StatePressed}) {
    const double ratio = contrast_over(palette, grey, Backdrop{false, role, 0});
    if (theme_color(palette, role) != theme_color(derived, role)) {
      EXPECT_GE(ratio, 4.5) << color_role_name(role);
    }
  }

  const ColorTokens high = derive_palette(theme, std::nullopt, Variant::Light, true);
  EXPECT_NE(high.text.normal, grey);
  EXPECT_GE(contrast_over(high, high.text.normal, Backdrop{false, R::SurfacePanel, 0}), 7.0);
}

TEST(DerivePalette, HighContrastMapsApplyOnlyInHighContrast) {
  DesignTheme theme = plain_theme();
  const Rgba8 strong = rgba(0, 0, 0);
  theme.high_contrast.light.colours[R::LineDivider] = strong;
  EXPECT_NE(derive_palette(theme, std::nullopt, Variant::Light, false).line.divider, strong);
  EXPECT_EQ(derive_palette(theme, std::nullopt, Variant::Light, true).line.divider, strong);
  EXPECT_EQ(derive_palette(theme, std::nullopt, Variant::Light, false),
            derive_palette(plain_theme(), std::nullopt, Variant::Light, false));
}

TEST(DerivePalette, AnApplicationRowAppliesOnlyToItsOwnIdAndUnderHighContrast) {
  DesignTheme theme = plain_theme();
  AppOverrides row;
  row.overrides.light.colours[R::LineDivider] = rgba(1, 2, 3);
  theme.apps.emplace(*parse_identifier("tessaphon"), row);
  theme.high_contrast.light.colours[R::LineDivider] = rgba(4, 5, 6);
  EXPECT_EQ(derive_palette(theme, "tessaphon", Variant::Light, false).line.divider, rgba(1, 2, 3));
  EXPECT_NE(derive_palette(theme, "Tessaphon", Variant::Light, false).line.divider, rgba(1, 2, 3));
  EXPECT_EQ(derive_palette(theme, "tessaphon", Variant::Light, true).line.divider, rgba(4, 5, 6));
}

TEST(DerivePalette, ContrastIntentChangesNothing) {
  DesignTheme low = plain_theme();
  low.contrast_intent = ContrastIntent::Low;
  EXPECT_EQ(derive_palette(low, std::nullopt, Variant::Dark, false),
            derive_palette(plain_theme(), std::nullopt, Variant::Dark, false));
}

TEST(ReapplyDerivedRoles, ARestrictedPassSparesContrastForegrounds) {
  const DesignTheme theme = plain_theme();
  ColorTokens palette = derive_palette(theme, std::nullopt, Variant::Light, false);
  const ColorTokens reference = palette;
  palette.accent.border = rgba(9, 9, 9);
  palette.surface.background = rgba(7, 7, 7);
  palette.text.muted = rgba(5, 5, 5);
  reapply_derived_roles(palette, reference, {R::LineOutline}, Variant::Light, false);
  EXPECT_EQ(palette.accent.border, rgba(9, 9, 9));
  EXPECT_EQ(palette.surface.canvas, rgba(7, 7, 7));
  EXPECT_EQ(palette.line.outline, reference.line.outline);  // overridden: never rewritten
  EXPECT_EQ(palette.caption.pressed, rgba(5, 5, 5));
  reapply_derived_roles(palette, reference, {}, Variant::Light, true);
  EXPECT_EQ(palette.accent.border, palette.accent.solid);
}

TEST(ReadableTextOver, RepairsOnlyWhenNeitherTextNorOverlayReads) {
  const Rgba8 backgrounds[] = {kOpaqueWhite, rgba(0xf0, 0xf0, 0xf0)};
  const Rgba8 pale = rgba(0xdd, 0xdd, 0xdd);
  EXPECT_EQ(readable_text_over(pale, kOpaqueBlack, backgrounds, false), pale);
  EXPECT_EQ(readable_text_over(pale, pale, {}, false), pale);
  const Rgba8 repaired = readable_text_over(pale, pale, backgrounds, false);
  for (const Rgba8 v : backgrounds) EXPECT_GE(contrast_ratio(repaired, v), 3.0);
  const Rgba8 high = readable_text_over(pale, pale, backgrounds, true);
  for (const Rgba8 v : backgrounds) EXPECT_GE(contrast_ratio(high, v), 4.5);
}

}  // namespace
}  // namespace tessaphon::theme

namespace tessaphon::theme {
namespace {

TEST(DerivePalette, TextOnSolidsIsWhiteOrBlackAndReadsOnEverySolid) {
  // A mid blue whose hover step in the dark variant is too light for white text, and a pale
  // yellow on which only black reads.
  for (const Rgba8 accent :
       {rgba(0x2a, 0x6a, 0xd0), rgba(0xf0, 0xdc, 0x00), rgba(0x78, 0xad, 0xf6)}) {
    for (const Variant variant : {Variant::Light, Variant::Dark}) {
      DesignTheme theme = plain_theme();
      theme.seeds.accent = accent;
      const ColorTokens palette = derive_palette(theme, std::nullopt, variant, false);
      const Rgba8 text = palette.text.on_accent;
      EXPECT_TRUE(text == kOpaqueWhite || text == kOpaqueBlack);
      for (const ColorRole solid : {R::AccentSolid, R::AccentHover, R::AccentPressed}) {
        EXPECT_GE(contrast_over(palette, text, Backdrop{false, solid, 0}), 4.5)
            << std::hex << accent << " " << color_role_name(solid);
      }
      // The strong colours follow a moved solid and carry white text.
      for (const ColorRole strong :
           {R::AccentStrong, R::AccentStrongHover, R::AccentStrongPressed}) {
        EXPECT_GE(contrast_over(palette, palette.text.on_strong, Backdrop{false, strong, 0}), 4.5)
            << std::hex << accent << " " << color_role_name(strong);
      }
    }
  }
}

}  // namespace
}  // namespace tessaphon::theme
