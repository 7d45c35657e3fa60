#pragma once
#include <expected>
#include <string_view>
#include <vector>

#include "tessaphon/theme/problem.hpp"
#include "tessaphon/theme/theme.hpp"

namespace tessaphon::theme {

// Reads a theme document ("schema": "vantor-design-theme") and validates the theme; on refusal,
// every problem found, in the order found.
std::expected<DesignTheme, std::vector<ThemeProblem>> read_theme_text(std::string_view text);

// What member-by-member reading cannot see: reference cycles across the stacked override maps,
// then references that never settle. Empty when the theme is valid.
std::vector<ThemeProblem> validate_theme(const DesignTheme& theme);

}  // namespace tessaphon::theme
