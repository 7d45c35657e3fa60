#pragma once
// Cleaning of names that come from users, devices or files before they become file names or
// keys. Each filter walks the text's characters (Unicode scalar values, not bytes).
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaphon::engine {

// Letters and digits of any script (the Alphabetic or Numeric property), blank, "-", "." and "_"
// stay; every other character becomes "_". Invalid UTF-8 counts as other characters.
std::string file_name_chars(std::string_view text);

// The first `count` characters of the UTF-8 `text` (the whole text when it is shorter).
std::string first_chars(std::string_view text, std::size_t count);

// A file-name stem from a display name: `file_name_chars`, white space trimmed from both ends,
// leading full stops removed, then at most 100 characters; "untitled" when nothing is left.
std::string sanitize_file_stem(std::string_view name);

}  // namespace tessaphon::engine
