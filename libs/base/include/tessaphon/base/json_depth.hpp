#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessaphon::base {

// Byte offset of the first '[' or '{' that opens a level deeper than `limit`, skipping strings;
// nothing when the text stays within it. JSON libraries that recurse per level are only handed
// text that passed this scan, so hostile nesting can never exhaust the stack.
std::optional<std::size_t> find_json_nesting_overflow(std::string_view text, std::size_t limit);

}  // namespace tessaphon::base
