#include "tessaphon/theme/resolve.hpp"

#include <gtest/gtest.h>

#include "tessaphon/theme/builtins.hpp"
#include "tessaphon/theme/derive.hpp"

namespace tessaphon::theme {
namespace {

using R = ColorRole;

const TokenConfig kDefaults;

DesignTheme seeded(ThemeVariants variants = ThemeVariants::Both) {
  DesignTheme theme;
  theme.id = *parse_identifier("resolve.test");
  theme.variants = variants;
  theme.seeds = {rgba(0x53, 0x53, 0x53),
                 rgba(0x37, 0x8e, 0xf0),
                 {rgba(0x85, 0xdc, 0x6a), rgba(0xe8, 0xb0, 0x46), rgba(0xec, 0x5b, 0x62),
                  rgba(0x37, 0x8e, 0xf0)}};
  return theme;
}

ResolveKey key(Variant variant = Variant::Light, bool comfortable = false, int step = 1,
               bool reduced = false) {
  return make_resolve_key(variant, false, comfortable, reduced, step);
}

TEST(ResolveKey, ReadsOutOfRangeBytesWithoutLeavingTheTables) {
  const ResolveKey wild{0xffff'ff07'0509'0302ull};
  EXPECT_EQ(key_variant(wild), Variant::Dark);
  EXPECT_TRUE(key_high_contrast(wild));
  EXPECT_TRUE(key_comfortable(wild));
  EXPECT_TRUE(key_reduced_motion(wild));
  EXPECT_EQ(key_text_scale_step(wild), 3);
  const Tokens tokens = build_resolved_theme(seeded(), wild, std::nullopt, kDefaults);
  EXPECT_EQ(tokens.typography.body.size, 17.5f);
  const ResolveKey plain = make_resolve_key(Variant::Dark, true, false, true, 2);
  EXPECT_EQ(plain.word, 0x02'01'00'01'01ull);
}

TEST(ResolvedTheme, VariantsOfTheThemeOverruleTheRequest) {
  const Tokens light_only = build_resolved_theme(seeded(ThemeVariants::Light), key(Variant::Dark),
                                                 std::nullopt, kDefaults);
  EXPECT_EQ(light_only.color, derive_palette(seeded(), std::nullopt, Variant::Light, false));
  const Tokens both = build_resolved_theme(seeded(), key(Variant::Dark), std::nullopt, kDefaults);
  EXPECT_EQ(both.color, derive_palette(seeded(), std::nullopt, Variant::Dark, false));
  const DesignTheme& classic = choose_builtin_theme("vantor.classic");
  EXPECT_EQ(resolve_theme(classic, key(Variant::Dark), std::nullopt, kDefaults),
            resolve_theme(classic, key(Variant::Light), std::nullopt, kDefaults));
  const DesignTheme& solarized = choose_builtin_theme("vantor.solarized-dark");
  EXPECT_EQ(resolve_theme(solarized, key(Variant::Light), std::nullopt, kDefaults),
            resolve_theme(solarized, key(Variant::Dark), std::nullopt, kDefaults));
}

TEST(ResolvedTheme, PresetRadiiAndGripDefaults) {
  const Tokens compact = build_resolved_theme(seeded(), key(), std::nullopt, kDefaults);
  EXPECT_EQ(compact.shape.radius, (RadiusSet{2, 3, 4, 6, 0, 999, 999}));
  EXPECT_EQ(compact.shape.grip, (GripTokens{GripMark::Ticks, 11, 5, 1, 1}));
  EXPECT_EQ(compact.shape.locator, (LocatorTokens{8, 6}));
  EXPECT_FALSE(compact.shape.edge.bevel);
  EXPECT_EQ(compact.shape.knob, KnobStyle::Round);
  EXPECT_EQ(compact.shape.wells, WellStyle::Square);
  const Tokens comfortable =
      build_resolved_theme(seeded(), key(Variant::Light, true), std::nullopt, kDefaults);
  EXPECT_EQ(comfortable.shape.radius.sm, 3.0f);
  EXPECT_EQ(comfortable.size.control_md, 30.0f);
  EXPECT_EQ(compact.size.control_md, 24.0f);
}

TEST(ResolvedTheme, ShapeOffsetsAndTheApplicationRowsShape) {
  DesignTheme theme = seeded();
  ShapeOverrides shape;
  shape.radius = RadiusLengths{6, 999, 12, 9, 6, 999};
  shape.radius_offset = RadiusOffsets{-10, 5, 2};
  shape.button_radius = 7;
  shape.edge = EdgeStyle{true, 1};
  shape.grip = GripStyle{GripMark::Bar, std::nullopt, 18, 3, std::nullopt};
  shape.locator = LocatorStyle{9, std::nullopt};
  theme.shape = shape;
  const Tokens tokens = build_resolved_theme(theme, key(), std::nullopt, kDefaults);
  EXPECT_EQ(tokens.shape.radius, (RadiusSet{0, 0, 999, 14, 9, 7, 999}));
  EXPECT_TRUE(tokens.shape.edge.bevel);
  EXPECT_EQ(tokens.shape.edge.light, tokens.color.edge.light);
  EXPECT_EQ(tokens.shape.edge.dark, tokens.color.edge.dark);
  EXPECT_EQ(tokens.elevation.knob, Elevation{});
  EXPECT_EQ(tokens.shape.grip, (GripTokens{GripMark::Bar, 11, 18, 3, 1}));
  EXPECT_EQ(tokens.shape.locator, (LocatorTokens{9, 6}));

  AppOverrides row;
  row.shape = ShapeOverrides{};
  row.shape->knob = KnobStyle::Tab;
  theme.apps.emplace(*parse_identifier("tessaphon"), row);
  theme.apps.emplace(*parse_identifier("plain"), AppOverrides{});
  const Tokens app = build_resolved_theme(theme, key(), "tessaphon", kDefaults);
  EXPECT_EQ(app.shape.knob, KnobStyle::Tab);
  EXPECT_EQ(app.shape.radius,
            (RadiusSet{2, 3, 4, 6, 0, 999, 999}));  // the preset's, not the theme's
  EXPECT_EQ(build_resolved_theme(theme, key(), "plain", kDefaults).shape, tokens.shape);
  EXPECT_EQ(build_resolved_theme(theme, key(), "nobody", kDefaults).shape, tokens.shape);
}

TEST(ResolvedTheme, MotionAndElevation) {
  DesignTheme theme = seeded();
  theme.overrides.light.colours[R::SurfaceShadow] = rgba(0, 0, 0, 70);
  const Tokens tokens = build_resolved_theme(theme, key(), std::nullopt, kDefaults);
  EXPECT_EQ(tokens.motion.hover, (Motion{80, Easing::Standard}));
  EXPECT_EQ(tokens.motion.caret, (Motion{100, Easing::Enter}));
  EXPECT_EQ(tokens.motion.slide, 14u);
  EXPECT_FALSE(tokens.motion.reduced);
  EXPECT_EQ(tokens.elevation.popup, (Elevation{0, 6, 20, 0, 70 / 255.0f}));
  EXPECT_EQ(tokens.elevation.floating.alpha, 0.27450982f);
  EXPECT_EQ(tokens.elevation.knob, (Elevation{0, 1, 0, 0.5f, 0.3529412f}));
  const Tokens reduced =
      build_resolved_theme(theme, key(Variant::Light, false, 1, true), std::nullopt, kDefaults);
  EXPECT_TRUE(reduced.motion.reduced);
  for (const Motion& m : {reduced.motion.hover, reduced.motion.open, reduced.motion.move,
                          reduced.motion.caret, reduced.motion.outline}) {
    EXPECT_EQ(m.millis, 0u);
  }
  EXPECT_EQ(reduced.motion.caret.easing, Easing::Enter);
  EXPECT_EQ(reduced.motion.slide, 14u);
}

TEST(ResolvedTheme, TextScaleMovesTypographyAndTextLengths) {
  const Tokens tokens =
      build_resolved_theme(seeded(), key(Variant::Light, true, 3), std::nullopt, kDefaults);
  EXPECT_EQ(tokens.typography.body.size, 17.5f);
  EXPECT_EQ(tokens.typography.body.line_height, 24.0f);
  EXPECT_EQ(tokens.size.length_field_sm, 256.0f);
  EXPECT_EQ(tokens.size.length_short, 160.0f);
  EXPECT_EQ(tokens.size.length_track, 144.0f);
  EXPECT_EQ(tokens.typography.mono.font, FontRole::Mono);
}

TEST(SizeOverrides, FallBackThroughTheirFamilies) {
  TokenConfig config;
  config.overrides = {{"size.control.md", 34}};
  config.compact_overrides = {{"size.row.menu", 21}};
  SizeBase base = comfortable_size_set().base;
  apply_size_overrides(config, true, base);
  EXPECT_EQ(base.size.button, 34);
  EXPECT_EQ(base.size.row_menu, 34);
  EXPECT_EQ(base.size.dialog_button_height, 34);
  EXPECT_EQ(base.size.page_button, 34);
  base = compact_size_set().base;
  apply_size_overrides(config, false, base);
  EXPECT_EQ(base.size.row_menu, 21);
  EXPECT_EQ(base.size.button, 34);

  config.overrides = {{"size.button", 30},
                      {"radius.button", 999},
                      {"typography.body.font", 2},
                      {"base.size.control.sm", 40},
                      {"size.dialog.least", 2000}};
  config.compact_overrides = {{"size.button", 26}};
  config.comfortable_overrides = {};
  base = compact_size_set().base;
  apply_size_overrides(config, false, base);
  EXPECT_EQ(base.size.button, 26);
  EXPECT_EQ(base.size.dialog_button_height, 26);
  EXPECT_EQ(base.size.row_menu, compact_size_set().base.size.row_menu);
  EXPECT_EQ(base.radius.button, 999);
  EXPECT_EQ(base.typography[2].font, FontRole::Ui);
  EXPECT_EQ(base.size.control_sm, compact_size_set().base.size.control_sm);
  EXPECT_EQ(base.size.dialog_least, 2000);  // no range check on overrides
  base = comfortable_size_set().base;
  apply_size_overrides(config, true, base);
  EXPECT_EQ(base.size.button, 30);

  base = compact_size_set().base;
  apply_size_overrides(TokenConfig{}, false, base);
  EXPECT_EQ(base, compact_size_set().base);
  EXPECT_EQ(size_override_lookup({{"space.gap.stack", 5}}, "size.page.gap.link"), 5.0f);
  EXPECT_EQ(size_override_lookup({{"space.gap.stack", 5}}, "size.page.gap.lead"), std::nullopt);
}

TEST(SizeOverrides, ScaledTypographySnapsToHalfUnits) {
  std::array<TypeStyle, 9> roles{};
  roles[0] = {12.3f, 13.0f, FontRole::Mono};
  roles[2] = {13.0f, 18.0f, FontRole::Ui};
  const auto same = scale_typography(roles, 1.0f, 0.5f);
  EXPECT_EQ(same[0].size, 12.5f);
  EXPECT_EQ(same[0].font, FontRole::Mono);
  EXPECT_EQ(scale_typography(roles, 0.8333333f, 0.5f)[2].size, 11.0f);
  EXPECT_EQ(scale_typography(roles, 1.1666666f, 0.5f)[2].size, 15.0f);
}

}  // namespace
}  // namespace tessaphon::theme
