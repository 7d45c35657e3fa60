#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::base {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Decodes the code point at `pos` and advances `pos` past it; an ill-formed sequence gives
// U+FFFD and advances by the longest prefix that could have started a valid sequence (at least 1).
char32_t decode_utf8(std::string_view bytes, std::size_t& pos);

// Appends the UTF-8 encoding of `cp` (U+FFFD for surrogates and values past U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// `bytes` as valid UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// The Unicode White_Space property.
bool is_unicode_whitespace(char32_t cp);

// `text` without leading and trailing Unicode white space; `text` must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

// The largest length <= `max_bytes` that does not cut a character of the valid UTF-8 `text`.
std::size_t floor_char_boundary(std::string_view text, std::size_t max_bytes);

// Folds ASCII A to Z to lower case and leaves every other byte alone.
std::string ascii_lower(std::string_view text);

// Reads an environment variable as raw bytes; nothing when it is not set.
std::optional<std::string> env_bytes(const char* name);

}  // namespace tessaphon::base
