#pragma once
#include "tessaphon/theme/color_tokens.hpp"

namespace tessaphon::theme {

// A background tinted with a caller's colour over `base`, with the two text colours repaired
// to stay readable on it; the tint steps back until they are.
struct TintedSurface {
  Rgba8 background = 0;
  Rgba8 text = 0;
  Rgba8 muted_text = 0;
  friend bool operator==(const TintedSurface&, const TintedSurface&) = default;
};
TintedSurface tinted_surface_colors(Rgba8 tint, Rgba8 base, const ColorTokens& palette,
                                    bool high_contrast);

}  // namespace tessaphon::theme
