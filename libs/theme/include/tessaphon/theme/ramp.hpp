#pragma once
#include <array>
#include <cstdint>

#include "tessaphon/theme/color.hpp"

namespace tessaphon::theme {

enum class Variant : std::uint8_t { Light = 0, Dark = 1 };

enum class RampMode : std::uint8_t { Neutral, Chromatic };

// Twelve opaque colours of one hue, step 1 (the background end) to step 12 (the text end);
// `steps[0]` is step 1.
struct TonalRamp {
  std::array<Rgba8, 12> steps{};
  Rgba8 step(int number) const { return steps[static_cast<std::size_t>(number - 1)]; }
  friend bool operator==(const TonalRamp&, const TonalRamp&) = default;
};

// Neutral greys never carry more chroma than this, whatever their seed.
inline constexpr double kNeutralChromaCap = 0.03;

// OKLab lightness of a ramp step (1 to 12) in the variant.
double ramp_lightness(Variant variant, int step);

// The factor on the seed's chroma at a ramp step (1 to 12).
double ramp_chroma_scale(int step);

TonalRamp tonal_ramp(Rgba8 seed, Variant variant, RampMode mode);

}  // namespace tessaphon::theme
