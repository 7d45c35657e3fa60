#pragma once
// The environment variables the program reads at start-up, and their help text.
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::app {

inline constexpr std::string_view no_prefs_variable = "TESSAPHON_NO_PREFS";
inline constexpr std::string_view no_system_fonts_variable = "TESSAPHON_NO_SYSTEM_FONTS";
inline constexpr std::string_view wayland_variable = "TESSAPHON_WAYLAND";
inline constexpr std::string_view log_filter_variable = "TESSAPHON_LOG";

// "Environment:", one line per variable with its description starting at column 30, and the
// note on the on/off words; no trailing line break. Shown after the command line's options.
std::string environment_help();

// The log filter from TESSAPHON_LOG, untouched, when it is set, UTF-8 and not blank.
std::optional<std::string> log_filter_from_env();

}  // namespace tessaphon::app
