#pragma once
// The Unicode character facts the keymap needs, answered by ICU.
#include <string_view>

namespace tessaphon::keymap {

// The White_Space property.
bool is_white_space(char32_t cp);
// The Alphabetic property.
bool is_alphabetic(char32_t cp);
// General category Nd, Nl or No.
bool is_numeric(char32_t cp);
// Simple case mappings: one character, or `cp` itself when there is none.
char32_t simple_upper(char32_t cp);
char32_t simple_lower(char32_t cp);

// `text` without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);
// True when `text` is empty or all White_Space.
inline bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

}  // namespace tessaphon::keymap
