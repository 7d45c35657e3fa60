#pragma once
// On/off switches read from the environment.
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaphon::app {

// Unset covers an absent, empty or blank variable and an unrecognised word. Callers treat off
// and unset alike; only on changes behaviour.
enum class Switch : std::uint8_t { Unset, On, Off };

// "unset", "on", "off".
std::string_view to_string(Switch value);

// Reads the variable `name` (bytes that are not UTF-8 become U+FFFD) and parses it with
// `parse_switch_value`. An absent variable, or a name the system cannot take, is unset.
Switch read_env_switch(std::string_view name);

// "1", "on", "true", "yes" are on and "0", "off", "false", "no" off, after trimming white space
// and in any ASCII case; empty is unset. Any other word is unset with a warning
// (target "tessaphon::switch").
Switch parse_switch_value(std::string_view name, std::string_view text);

// `text` between double quotes, with backslash escapes for quotes, backslashes, tab, CR, LF and
// "\u{hex}" for other control or unprintable characters, so a value is shown unambiguously on
// one line.
std::string quoted_for_log(std::string_view text);

}  // namespace tessaphon::app
