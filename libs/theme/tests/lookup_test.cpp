#include "tessaphon/theme/lookup.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaphon/theme/accent.hpp"
#include "tessaphon/theme/builtins.hpp"
#include "tessaphon/theme/derive.hpp"
#include "tessaphon/theme/flags.hpp"
#include "tessaphon/theme/resolve.hpp"
#include "tessaphon/theme/tinted.hpp"

namespace tessaphon::theme {
namespace {

using R = ColorRole;

// Every role a distinct opaque colour, so each field names the role it came from.
Tokens numbered_tokens() {
  Tokens tokens;
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    set_theme_color(tokens.color, role_at(index),
                    rgba(static_cast<std::uint8_t>(index), 0x40, 0x80));
  }
  return tokens;
}

TEST(WidgetColors, FollowTheEmphasisAndToneTable) {
  const Tokens tokens = numbered_tokens();
  const auto c = [&tokens](ColorRole role) { return theme_color(tokens.color, role); };
  const auto mid = [&c](ColorRole a, ColorRole b) { return mix_oklab(c(a), c(b), 0.5); };
  constexpr Rgba8 kClear = 0;
  struct Case {
    Emphasis emphasis;
    Tone tone;
    WidgetColors expected;
  };
  const Case cases[] = {
      {Emphasis::Ghost,
       Tone::Neutral,
       {StatefulColors{},
        WidgetRadius::Button,
        {kClear, c(R::StateHover), c(R::StatePressed), kClear},
        {c(R::TextNormal), c(R::TextNormal), c(R::TextNormal), c(R::TextDisabled)},
        {c(R::TextMuted), c(R::TextMuted), c(R::TextMuted), c(R::TextDisabled)}}},
      {Emphasis::Solid,
       Tone::Bad,
       {std::nullopt,
        WidgetRadius::Button,
        {c(R::BadSolid), c(R::BadSolidHover), c(R::BadSolidPressed),
         mid(R::BadSolid, R::StateDisabledFill)},
        {c(R::TextOnStatus), c(R::TextOnStatus), c(R::TextOnStatus), c(R::TextDisabled)},
        {c(R::TextOnStatus), c(R::TextOnStatus), c(R::TextOnStatus), c(R::TextDisabled)}}},
      {Emphasis::Solid,
       Tone::Neutral,
       {std::nullopt,
        WidgetRadius::Button,
        {c(R::TextMuted), c(R::TextMuted), c(R::TextNormal),
         mid(R::TextMuted, R::StateDisabledFill)},
        {c(R::SurfacePanel), c(R::SurfacePanel), c(R::SurfacePanel), c(R::TextDisabled)},
        {c(R::SurfacePanel), c(R::SurfacePanel), c(R::SurfacePanel), c(R::TextDisabled)}}},
      {Emphasis::Outline,
       Tone::Accent,
       {StatefulColors{c(R::AccentBorder), c(R::AccentBorder), c(R::AccentBorder),
                       c(R::LineDivider)},
        WidgetRadius::Button,
        {kClear, c(R::StateHover), c(R::StatePressed), kClear},
        {c(R::AccentText), c(R::AccentText), c(R::AccentText), c(R::TextDisabled)},
        {c(R::AccentText), c(R::AccentText), c(R::AccentText), c(R::TextDisabled)}}},
      {Emphasis::Outline,
       Tone::Neutral,
       {StatefulColors{c(R::LineOutline), c(R::TextNormal), c(R::TextNormal), c(R::LineDivider)},
        WidgetRadius::Button,
        {kClear, c(R::StateHover), c(R::StatePressed), kClear},
        {c(R::TextNormal), c(R::TextNormal), c(R::TextNormal), c(R::TextDisabled)},
        {c(R::TextMuted), c(R::TextMuted), c(R::TextMuted), c(R::TextDisabled)}}},
      {Emphasis::Filled,
       Tone::Warn,
       {StatefulColors{kClear, c(R::WarnBorder), c(R::WarnBorder), kClear},
        WidgetRadius::Button,
        {c(R::SurfaceControl), c(R::StateHover), c(R::StatePressed),
         mid(R::SurfaceControl, R::StateDisabledFill)},
        {c(R::WarnFg), c(R::WarnFg), c(R::WarnFg), c(R::TextDisabled)},
        {c(R::WarnFg), c(R::WarnFg), c(R::WarnFg), c(R::TextDisabled)}}},
      {Emphasis::Filled,
       Tone::Neutral,
       {StatefulColors{kClear, c(R::LineControlEdge), c(R::AccentBorder), kClear},
        WidgetRadius::Button,
        {c(R::SurfaceControl), c(R::StateHover), c(R::StatePressed),
         mid(R::SurfaceControl, R::StateDisabledFill)},
        {c(R::TextNormal), c(R::TextNormal), c(R::TextNormal), c(R::TextDisabled)},
        {c(R::TextMuted), c(R::TextMuted), c(R::TextMuted), c(R::TextDisabled)}}},
      {Emphasis::Soft,
       Tone::Info,
       {StatefulColors{c(R::InfoBorder), c(R::InfoBorder), c(R::InfoBorder), c(R::LineDivider)},
        WidgetRadius::Button,
        {c(R::InfoBg), c(R::InfoBg), c(R::InfoBg), c(R::StateDisabledFill)},
        {c(R::InfoFg), c(R::InfoFg), c(R::InfoFg), c(R::TextDisabled)},
        {c(R::InfoFg), c(R::InfoFg), c(R::InfoFg), c(R::TextDisabled)}}},
      {Emphasis::Soft,
       Tone::Good,
       {StatefulColors{c(R::GoodBorder), c(R::GoodBorder), c(R::GoodBorder), c(R::LineDivider)},
        WidgetRadius::Button,
        {c(R::GoodBg), c(R::GoodBg), c(R::GoodBg), c(R::StateDisabledFill)},
        {c(R::GoodFg), c(R::GoodFg), c(R::GoodFg), c(R::TextDisabled)},
        {c(R::GoodFg), c(R::GoodFg), c(R::GoodFg), c(R::TextDisabled)}}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(derive_widget_colors(test.emphasis, test.tone, tokens), test.expected)
        << static_cast<int>(test.emphasis) << " " << static_cast<int>(test.tone);
  }
}

TEST(RgbaToColor32, PremultipliesAndClamps) {
  struct Case {
    float r, g, b, a;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {1, 0, 0, 1, 0xff0000ffu},
      {0.3f, 0.6f, 0.9f, 0, 0},
      {1, 1, 1, 0.5f, 0x80808080u},
      {-1, 2, 0.5f, 1, 0xff80ff00u},
      {std::nanf(""), 1, 1, 1, 0xffffff00u},
      {1, 1, 1, std::nanf(""), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rgba_to_color32(c.r, c.g, c.b, c.a), c.expected)
        << c.r << " " << c.g << " " << c.b << " " << c.a;
  }
}

DesignTheme accent_theme() {
  DesignTheme theme;
  theme.id = *parse_identifier("accent.test");
  theme.seeds = {rgba(0x53, 0x53, 0x53),
                 rgba(0x37, 0x8e, 0xf0),
                 {rgba(0x85, 0xdc, 0x6a), rgba(0xe8, 0xb0, 0x46), rgba(0xec, 0x5b, 0x62),
                  rgba(0x37, 0x8e, 0xf0)}};
  return theme;
}

TEST(WithAccent, RemovesEveryOverrideThatWouldHideTheNewAccent) {
  DesignTheme theme = accent_theme();
  theme.overrides.light.colours[R::AccentSolid] = rgba(1, 1, 1);
  theme.overrides.light.colours[R::AccentText] = rgba(2, 2, 2);
  theme.overrides.light.colours[R::TextNormal] = rgba(3, 3, 3);
  theme.overrides.light.references[R::StateSelected] = R::AccentSoft;
  theme.overrides.light.references[R::SurfacePanel] = R::SurfaceBackground;
  theme.overrides.dark.colours[R::AccentSolid] = rgba(4, 4, 4);
  theme.overrides.dark.references[R::LineBorder] = R::AccentHover;
  theme.high_contrast.light.colours[R::AccentText] = rgba(5, 5, 5);
  theme.seed_overrides[0].accent = rgba(6, 6, 6);
  AppOverrides row;
  row.overrides.light.colours[R::AccentSolid] = rgba(7, 7, 7);
  row.high_contrast.dark.colours[R::AccentText] = rgba(8, 8, 8);
  theme.apps.emplace(*parse_identifier("tessaphon"), row);

  const DesignTheme copy = with_accent(theme, rgba(0xd9, 0x47, 0x2f, 0x80));
  EXPECT_EQ(copy.seeds.accent, rgba(0xd9, 0x47, 0x2f, 0x80));
  EXPECT_EQ(copy.seed_overrides[0].accent, rgba(6, 6, 6));
  EXPECT_EQ(copy.overrides.light.colours,
            (std::map<ColorRole, Rgba8>{{R::TextNormal, rgba(3, 3, 3)}}));
  EXPECT_EQ(copy.overrides.light.references,
            (std::map<ColorRole, ColorRole>{{R::SurfacePanel, R::SurfaceBackground}}));
  EXPECT_TRUE(copy.overrides.dark.colours.empty());
  EXPECT_TRUE(copy.overrides.dark.references.empty());
  EXPECT_TRUE(copy.high_contrast.light.colours.empty());
  const AppOverrides& copied_row = copy.apps.begin()->second;
  EXPECT_TRUE(copied_row.overrides.light.colours.empty());
  EXPECT_TRUE(copied_row.high_contrast.dark.colours.empty());
  // The input is untouched.
  EXPECT_EQ(theme.overrides.light.colours.size(), 3u);

  EXPECT_TRUE(depends_on_accent(R::TextOnAccent, Variant::Light));
  EXPECT_TRUE(depends_on_accent(R::StateTextSelection, Variant::Dark));
  EXPECT_TRUE(depends_on_accent(R::AccentStrongPressed, Variant::Dark));
  EXPECT_FALSE(depends_on_accent(R::TextOnStatus, Variant::Light));
  EXPECT_FALSE(depends_on_accent(R::SurfaceControl, Variant::Light));
}

TEST(WithAccent, TheBrandThemeShowsTheNewAccent) {
  const DesignTheme& brand = choose_builtin_theme(kBrandThemeId);
  const Rgba8 accent = rgba(0xd9, 0x47, 0x2f);
  const ResolveKey key = make_resolve_key(Variant::Dark, false, false, false, 1);
  const Tokens tokens = resolve_theme(with_accent(brand, accent), key, "tessaphon", TokenConfig{});
  EXPECT_EQ(tokens.color.accent.soft,
            tonal_ramp(accent, Variant::Dark, RampMode::Chromatic).step(4));
}

TEST(TintedSurface, StepsTheTintBackUntilTheTextReads) {
  ColorTokens palette;
  palette.text.normal = rgba(0x14, 0x14, 0x14);
  palette.text.muted = rgba(0x40, 0x40, 0x40);
  const Rgba8 base = rgba(0xf0, 0xf0, 0xf0, 0xfe);

  const TintedSurface clear = tinted_surface_colors(rgba(0xff, 0, 0, 0), base, palette, false);
  EXPECT_EQ(clear.background, base);
  EXPECT_EQ(clear.text, palette.text.normal);

  // Full strength is a weight of 61/255.
  const TintedSurface red = tinted_surface_colors(rgba(0xff, 0, 0), base, palette, false);
  const auto blend = [](int tint, int under) {
    return static_cast<std::uint8_t>(std::round(61 / 255.0 * tint + (1 - 61 / 255.0) * under));
  };
  EXPECT_EQ(red.background, rgba(blend(0xff, 0xf0), blend(0, 0xf0), blend(0, 0xf0), 0xfe));
  EXPECT_GE(contrast_ratio(red.text, red.background), 4.5);
  EXPECT_GE(contrast_ratio(red.muted_text, red.background), 4.5);

  // Black text cannot reach 7 on a dark base, so the tint steps all the way back.
  ColorTokens dark;
  dark.text.normal = rgba(0x20, 0x20, 0x20);
  dark.text.muted = rgba(0x20, 0x20, 0x20);
  const Rgba8 grey = rgba(0x76, 0x76, 0x76);
  const TintedSurface none = tinted_surface_colors(rgba(0, 0, 0xff), grey, dark, true);
  EXPECT_EQ(none.background, grey);
  EXPECT_EQ(none.text, ensure_contrast(dark.text.normal, grey, 7.0));
}

TEST(Flags, WriteTheirNames) {
  struct Case {
    std::uint32_t bits;
    const char* text;
  };
  const Case cases[] = {
      {0, "0x0"},
      {Flags::kSelected | Flags::kFocused, "SELECTED | FOCUSED"},
      {Flags::kCurrent, "CURRENT"},
      {0x10001, "SELECTED | 0x10000"},
      {0x20000, "0x20000"},
      {0xffff,
       "SELECTED | CHECKED | MIXED | EXPANDED | OPEN | INVALID | WARN | BUSY | READ_ONLY | FOCUSED "
       "| "
       "FOCUS_VISIBLE | DRAGGING | DROP_TARGET | EMPHASIZED | LEAD | CURRENT"},
  };
  for (const Case& c : cases) EXPECT_EQ(flags_text(Flags{c.bits}), c.text);
  EXPECT_EQ(flags_debug_text(Flags{}, false), "Flags(0x0)");
  EXPECT_EQ(flags_debug_text(Flags{Flags::kLead}, true), "Flags(\n    LEAD,\n)");
}

}  // namespace
}  // namespace tessaphon::theme
