#include "tessaphon/theme/tinted.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::theme {

TintedSurface tinted_surface_colors(Rgba8 tint, Rgba8 base, const ColorTokens& palette,
                                    bool high_contrast) {
  constexpr double kTintFactor = 0.23999999463558197;
  constexpr int kSteps = 24;
  const double target = high_contrast ? 7.0 : 4.5;
  const double strength = alpha_of(tint) * kTintFactor / 255.0;
  TintedSurface result;
  for (int step = kSteps; step >= 0; --step) {
    const double weight = unit_to_channel(step * strength / kSteps) / 255.0;
    const auto blend = [weight](std::uint8_t over, std::uint8_t under) {
      return static_cast<std::uint8_t>(
          std::clamp(std::round(weight * over + (1.0 - weight) * under), 0.0, 255.0));
    };
    result.background =
        rgba(blend(red_of(tint), red_of(base)), blend(green_of(tint), green_of(base)),
             blend(blue_of(tint), blue_of(base)), alpha_of(base));
    result.text =
        ensure_contrast(theme_color(palette, ColorRole::TextNormal), result.background, target);
    result.muted_text =
        ensure_contrast(theme_color(palette, ColorRole::TextMuted), result.background, target);
    if (contrast_ratio(result.text, result.background) >= target &&
        contrast_ratio(result.muted_text, result.background) >= target) {
      break;
    }
  }
  return result;
}

}  // namespace tessaphon::theme
