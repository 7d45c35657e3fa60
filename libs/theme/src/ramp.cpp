#include "tessaphon/theme/ramp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tessaphon::theme {
namespace {

constexpr std::array<double, 12> kLightLightness = {0.992, 0.975, 0.95, 0.925, 0.895, 0.86,
                                                    0.81,  0.74,  0.62, 0.57,  0.48,  0.27};
constexpr std::array<double, 12> kDarkLightness = {0.16, 0.19, 0.24, 0.28, 0.32, 0.37,
                                                   0.44, 0.54, 0.62, 0.68, 0.80, 0.94};
constexpr std::array<double, 12> kChromaScale = {0.06, 0.15, 0.3, 0.42, 0.54, 0.66,
                                                 0.8,  0.92, 1.0, 0.98, 0.85, 0.45};
constexpr int kSeedStep = 9;
constexpr double kStepSpacing = 0.01;

}  // namespace

double ramp_lightness(Variant variant, int step) {
  const auto& table = variant == Variant::Dark ? kDarkLightness : kLightLightness;
  return table[static_cast<std::size_t>(step - 1)];
}

double ramp_chroma_scale(int step) {
  return kChromaScale[static_cast<std::size_t>(step - 1)];
}

TonalRamp tonal_ramp(Rgba8 seed, Variant variant, RampMode mode) {
  const Oklch base = oklab_to_oklch(srgb_to_oklab(seed));
  TonalRamp ramp;
  for (int step = 1; step <= 12; ++step) {
    const double table = ramp_lightness(variant, step);
    Rgba8 color;
    if (mode == RampMode::Neutral) {
      const double chroma = std::min(base.c, kNeutralChromaCap) * ramp_chroma_scale(step);
      color = oklch_to_srgb({table, chroma, base.h});
    } else if (step == kSeedStep) {
      color = with_alpha(seed, 255);
    } else {
      // Chromatic steps keep at least one spacing per step away from the seed on their side,
      // so a very light or dark seed still gives a ramp that runs the right way.
      const double gap = kStepSpacing * std::abs(kSeedStep - step);
      const bool background_side = step < kSeedStep;
      double lightness;
      if ((variant == Variant::Light) == background_side) {
        lightness = std::max(table, base.l + gap);
      } else {
        lightness = std::min(table, base.l - gap);
      }
      lightness = std::clamp(lightness, 0.0, 1.0);
      color = oklch_to_srgb({lightness, ramp_chroma_scale(step) * base.c, base.h});
    }
    ramp.steps[static_cast<std::size_t>(step - 1)] = color;
  }
  return ramp;
}

}  // namespace tessaphon::theme
