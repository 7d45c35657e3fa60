#pragma once
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "tessaphon/theme/color_tokens.hpp"
#include "tessaphon/theme/ramp.hpp"
#include "tessaphon/theme/theme.hpp"

namespace tessaphon::theme {

// Re-evaluates, in role order, the roles whose recipe reads other roles, so they follow colours
// written since. Without `full` only `Edge`, `AlphaOf` and `SameAs` roles are re-taken, and a
// `SameAs` role that a contrast rule repairs keeps its repaired colour. `reference` is the
// palette before any override.
void reapply_derived_roles(ColorTokens& palette, const ColorTokens& reference,
                           const std::set<ColorRole>& overridden, Variant variant, bool full);

// `text`, or the text made readable over every background when neither it nor the overlay is.
Rgba8 readable_text_over(Rgba8 text, Rgba8 overlay, std::span<const Rgba8> backgrounds,
                         bool high_contrast);

// The palette of one variant of a theme: ramps from the seeds, role recipes, the override
// layers (theme, application row, and in high contrast the two high-contrast maps), the
// dependent roles and contrast enforcement. Token references must already be settled.
ColorTokens derive_palette(const DesignTheme& theme, std::optional<std::string_view> app,
                           Variant variant, bool high_contrast);

}  // namespace tessaphon::theme
