#pragma once
#include "tessaphon/theme/theme.hpp"

namespace tessaphon::theme {

// True when the role's recipe for the variant draws on the accent seed, directly or through
// the roles it is made from.
bool depends_on_accent(ColorRole role, Variant variant);

// A copy of the theme with `accent` as its accent seed and every override of an accent-derived
// role (by colour or by reference, in every layer) removed, so the new accent shows through.
DesignTheme with_accent(const DesignTheme& theme, Rgba8 accent);

}  // namespace tessaphon::theme
