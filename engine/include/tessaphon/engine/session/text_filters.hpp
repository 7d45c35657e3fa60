#pragma once
// Cleaning of names that come from users, devices or files before they become file names or
// keys. Each filter walks the text's characters (Unicode scalar values, not bytes).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::engine {

// Letters and digits of any script (the Alphabetic or Numeric property), blank, "-", "." and "_"
// stay; every other character becomes "_". Invalid UTF-8 counts as other characters.
std::string file_name_chars(std::string_view text);

// The first `count` characters of the UTF-8 `text` (the whole text when it is shorter).
std::string first_chars(std::string_view text, std::size_t count);

// A file-name stem from a display name: `file_name_chars`, white space trimmed from both ends,
// leading full stops removed, then at most 100 characters; "untitled" when nothing is left.
std::string sanitize_file_stem(std::string_view name);

// A printable character has a code of 32 or above outside 127 ... 159. Each filter below keeps
// at most `limit` characters; ill-formed UTF-8 is read as U+FFFD.

// Printable characters; others are dropped.
std::string printable_chars(std::string_view text, std::size_t limit);

// Printable characters except "=", so a stored "key=value" entry keeps one separator.
std::string setting_value_chars(std::string_view text, std::size_t limit);

// ASCII letters and digits, "-", "." and "_"; others are dropped.
std::string identifier_chars(std::string_view text, std::size_t limit);

// The first 4 characters of each piece of `text` split at `separator`.
std::vector<std::string> piece_heads(std::string_view text, char separator);

// The lines of `text` (split at line feeds, a carriage return before one removed), each trimmed
// of white space at both ends, without the empty ones.
std::vector<std::string_view> content_lines(std::string_view text);

}  // namespace tessaphon::engine
