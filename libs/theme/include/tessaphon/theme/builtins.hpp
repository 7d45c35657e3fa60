#pragma once
#include <span>
#include <string_view>

#include "tessaphon/theme/theme.hpp"

namespace tessaphon::theme {

// The id of the brand theme, the default choice.
inline constexpr std::string_view kBrandThemeId = "vantor.orvella";

// The twelve built-in themes in their fixed order, read from their embedded documents at the
// first call and shared read-only after.
std::span<const DesignTheme> builtin_themes();

// The built-in with exactly this id; else the brand theme; else the first built-in.
const DesignTheme& choose_builtin_theme(std::string_view id);

}  // namespace tessaphon::theme
