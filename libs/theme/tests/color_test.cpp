#include "tessaphon/theme/color.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaphon/theme/ramp.hpp"

namespace tessaphon::theme {
namespace {

TEST(HexColor, ReadsSixAndEightDigitTexts) {
  struct Case {
    const char* text;
    Rgba8 expected;
  };
  const Case cases[] = {
      {"#378ef0", rgba(0x37, 0x8e, 0xf0, 255)},
      {"#378EF0", rgba(0x37, 0x8e, 0xf0, 255)},
      {"#378eF0", rgba(0x37, 0x8e, 0xf0, 255)},
      {"#00000046", rgba(0, 0, 0, 70)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_hex_color(c.text), c.expected) << c.text;
  }
}

TEST(HexColor, RefusesEveryOtherText) {
  const char* cases[] = {"",
                         "#fff",
                         "#ffff",
                         "#fffffff",
                         "#fffffffff",
                         "378ef0",
                         " #378ef0",
                         "#378ef0 ",
                         "#37 8ef0",
                         "#+78ef0",
                         "#-78ef0",
                         "#37\xc3\xa9"
                         "f0",
                         "#gg0000",
                         "#"};
  for (const char* text : cases) {
    EXPECT_FALSE(parse_hex_color(text).has_value()) << text;
  }
}

TEST(Oklab, ConvertsKnownColours) {
  const Oklab black = srgb_to_oklab(rgba(0, 0, 0));
  EXPECT_EQ(black, (Oklab{0, 0, 0}));
  const Oklab white = srgb_to_oklab(kOpaqueWhite);
  EXPECT_NEAR(white.l, 1.0, 1e-15);
  EXPECT_NEAR(white.a, 0.0, 1e-15);
  EXPECT_NEAR(white.b, 0.0, 1e-15);
  const Oklab grey = srgb_to_oklab(rgba(0x80, 0x80, 0x80));
  EXPECT_NEAR(grey.l, 0.59987, 1e-5);
  EXPECT_NEAR(grey.a, 0.0, 1e-15);
  EXPECT_NEAR(grey.b, 0.0, 1e-15);
  const Oklab red = srgb_to_oklab(rgba(0xff, 0, 0));
  EXPECT_NEAR(red.l, 0.6279554, 1e-7);
  EXPECT_NEAR(red.a, 0.2248631, 1e-7);
  EXPECT_NEAR(red.b, 0.1258463, 1e-7);
  EXPECT_EQ(srgb_to_oklab(rgba(10, 200, 30, 0)), srgb_to_oklab(rgba(10, 200, 30, 255)));
}

TEST(Oklab, ConvertsBackToOpaqueSrgb) {
  EXPECT_EQ(oklch_to_srgb({1, 0, 0}), kOpaqueWhite);
  EXPECT_EQ(oklch_to_srgb({0, 0, 0}), kOpaqueBlack);
  EXPECT_EQ(oklch_to_srgb({0.5, 0, 0}), rgba(0x63, 0x63, 0x63));
  EXPECT_EQ(oklch_to_srgb({2, 0.1, 0}), kOpaqueWhite);
  EXPECT_LT(fit_oklch_to_gamut({2, 0.1, 0}).c, 2e-7);
  EXPECT_EQ(fit_oklch_to_gamut({-1, 0.0, 0}).l, 0.0);
}

TEST(Oklab, RedSurvivesTheRoundTripThroughChromaAndHue) {
  const Rgba8 red = rgba(0xff, 0, 0);
  EXPECT_EQ(oklch_to_srgb(oklab_to_oklch(srgb_to_oklab(red))), red);
}

TEST(Oklab, CutsAnOutOfGamutChromaByBisection) {
  const Oklch fitted = fit_oklch_to_gamut({0.7, 0.4, 30});
  EXPECT_NEAR(fitted.c, 0.1915, 5e-4);
  EXPECT_EQ(fitted.l, 0.7);
  EXPECT_EQ(fitted.h, 30);
  const Oklch in_gamut = fit_oklch_to_gamut({0.7, 0.05, 30});
  EXPECT_EQ(in_gamut.c, 0.05);
  EXPECT_EQ(fit_oklch_to_gamut({0.5, std::nan(""), 0}).c, 0.0);
}

TEST(ColorOperations, ContrastRatioIsSymmetricAndIgnoresAlpha) {
  const Rgba8 c = rgba(0x37, 0x8e, 0xf0);
  EXPECT_EQ(contrast_ratio(c, c), 1.0);
  EXPECT_EQ(contrast_ratio(kOpaqueBlack, kOpaqueWhite), 21.0);
  EXPECT_EQ(contrast_ratio(kOpaqueWhite, kOpaqueBlack), 21.0);
  EXPECT_EQ(contrast_ratio(with_alpha(c, 3), kOpaqueWhite), contrast_ratio(c, kOpaqueWhite));
}

TEST(ColorOperations, FlattenKeepsTheBackdropAlpha) {
  const Rgba8 backdrop = rgba(10, 20, 30, 77);
  EXPECT_EQ(flatten_over(rgba(200, 100, 50, 255), backdrop), rgba(200, 100, 50, 77));
  EXPECT_EQ(flatten_over(rgba(200, 100, 50, 0), backdrop), backdrop);
  // Half of 255 over 0 is 127.5 before rounding, which rounds away from zero.
  EXPECT_EQ(flatten_over(rgba(255, 255, 255, 0x80), kOpaqueBlack), rgba(128, 128, 128, 255));
}

TEST(ColorOperations, MixesInOklab) {
  const Rgba8 from = rgba(0x37, 0x8e, 0xf0, 0x20);
  EXPECT_EQ(mix_oklab(from, kOpaqueWhite, 0.0), with_alpha(from, 255));
  const Rgba8 grey = mix_oklab(rgba(0x20, 0x20, 0x20), rgba(0xe0, 0xe0, 0xe0), 0.5);
  EXPECT_EQ(red_of(grey), green_of(grey));
  EXPECT_EQ(green_of(grey), blue_of(grey));
  EXPECT_EQ(oklab_to_oklch(srgb_to_oklab(grey)).h, 0.0);
}

TEST(ColorOperations, EnsureContrastMovesLightnessTowardTheReachableEnd) {
  const Rgba8 translucent = rgba(0, 0, 0, 40);
  EXPECT_EQ(ensure_contrast(translucent, kOpaqueWhite, 3.0), translucent);

  const Rgba8 mid = rgba(0x77, 0x77, 0x77);
  const Rgba8 lighter = ensure_contrast(rgba(0x88, 0x80, 0x80), mid, 3.0);
  EXPECT_GT(srgb_to_oklab(lighter).l, srgb_to_oklab(mid).l);
  EXPECT_GE(contrast_ratio(lighter, mid), 3.0);
  const Rgba8 darker = ensure_contrast(rgba(0x70, 0x70, 0x78), mid, 3.0);
  EXPECT_LT(srgb_to_oklab(darker).l, srgb_to_oklab(mid).l);
  EXPECT_GE(contrast_ratio(darker, mid), 3.0);

  const Rgba8 grey = ensure_contrast(rgba(0x90, 0x90, 0x90, 200), kOpaqueWhite, 4.5);
  EXPECT_EQ(oklab_to_oklch(srgb_to_oklab(grey)).c, 0.0);
  EXPECT_EQ(alpha_of(grey), 200);
  EXPECT_GE(contrast_ratio(grey, kOpaqueWhite), 4.5);

  // Nothing reaches 22: the better of white and black, with the input's alpha.
  EXPECT_EQ(ensure_contrast(rgba(1, 2, 3, 9), rgba(0x30, 0x30, 0x30), 22.0),
            rgba(255, 255, 255, 9));
  EXPECT_EQ(ensure_contrast(rgba(1, 2, 3, 9), kOpaqueWhite, 22.0), rgba(0, 0, 0, 9));
}

TEST(TonalRamp, ChromaticStepNineIsTheSeedMadeOpaque) {
  const Rgba8 seed = rgba(0x37, 0x8e, 0xf0, 0x40);
  for (const Variant v : {Variant::Light, Variant::Dark}) {
    EXPECT_EQ(tonal_ramp(seed, v, RampMode::Chromatic).step(9), with_alpha(seed, 255));
  }
}

TEST(TonalRamp, AVeryLightSeedPushesTheLightStepsAboveIt) {
  // A grey of OKLab lightness 0.95 keeps the steps before it 0.01 per step lighter.
  Rgba8 seed = 0;
  for (int v = 200; v < 256; ++v) {
    if (srgb_to_oklab(rgba(v, v, v)).l >= 0.95) {
      seed = rgba(v, v, v);
      break;
    }
  }
  const double ls = srgb_to_oklab(seed).l;
  const TonalRamp ramp = tonal_ramp(seed, Variant::Light, RampMode::Chromatic);
  for (int step = 5; step <= 8; ++step) {
    const Rgba8 expected = oklch_to_srgb({std::min(1.0, ls + 0.01 * (9 - step)), 0, 0});
    EXPECT_EQ(ramp.step(step), expected) << step;
  }
  for (int step = 1; step <= 4; ++step) EXPECT_EQ(ramp.step(step), kOpaqueWhite) << step;
}

TEST(TonalRamp, StatedLightnessOfALightSeed) {
  // Seed lightness exactly 0.95 at chroma 0: step 8 at 0.96, 7 at 0.97, 6 at 0.98, 5 at 0.99.
  const Rgba8 seed = oklch_to_srgb({0.95, 0, 0});
  const double ls = srgb_to_oklab(seed).l;
  const TonalRamp ramp = tonal_ramp(seed, Variant::Light, RampMode::Chromatic);
  EXPECT_EQ(ramp.step(8), oklch_to_srgb({ls + 0.01, 0, 0}));
  EXPECT_EQ(ramp.step(5), oklch_to_srgb({ls + 0.04, 0, 0}));
  EXPECT_NEAR(ls + 0.01, 0.96, 0.005);
}

TEST(TonalRamp, NeutralRampsCapChromaAndShareLightness) {
  const TonalRamp grey = tonal_ramp(rgba(0x80, 0x80, 0x80), Variant::Light, RampMode::Neutral);
  for (const Rgba8 step : grey.steps) {
    EXPECT_EQ(oklab_to_oklch(srgb_to_oklab(step)).c, 0.0);
  }
  const TonalRamp vivid = tonal_ramp(rgba(0xff, 0, 0), Variant::Dark, RampMode::Neutral);
  const Oklch nine = oklab_to_oklch(srgb_to_oklab(vivid.step(9)));
  EXPECT_LE(nine.c, kNeutralChromaCap + 2e-3);
  EXPECT_NEAR(nine.l, 0.62, 2e-3);
  EXPECT_NEAR(srgb_to_oklab(grey.step(9)).l, 0.62, 2e-3);
  const TonalRamp dark = tonal_ramp(rgba(0x80, 0x80, 0x80), Variant::Dark, RampMode::Neutral);
  EXPECT_NEAR(srgb_to_oklab(grey.step(1)).l, 0.992, 3e-3);
  EXPECT_NEAR(srgb_to_oklab(grey.step(12)).l, 0.27, 3e-3);
  EXPECT_NEAR(srgb_to_oklab(dark.step(1)).l, 0.16, 3e-3);
  EXPECT_NEAR(srgb_to_oklab(dark.step(12)).l, 0.94, 3e-3);
}

}  // namespace
}  // namespace tessaphon::theme
