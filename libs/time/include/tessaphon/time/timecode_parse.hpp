#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaphon/time/time_error.hpp"
#include "tessaphon/time/timecode.hpp"

namespace tessaphon::time {

// `text` without Unicode white space at either end.
std::string_view trim_str(std::string_view text);

// A signed decimal 64-bit integer: at most one leading '+' or '-', then one or more ASCII digits
// and nothing else; nothing on overflow.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

// Reads a typed timecode: up to four numbers separated by ':', ';' or '.' (all three alike),
// filling the fields from the right, with an optional leading '-'. Values are not range-checked.
// Fails with a Parse error of kind "timecode" echoing the input as given.
std::expected<TimecodeFields, TimeError> parse_timecode(std::string_view text);

// Splits `text` at every occurrence of any of the three separators, skips empty pieces and reads
// each remaining piece, untrimmed, as with parse_decimal_i64. Nothing when a piece does not read.
std::optional<std::vector<std::int64_t>> split_integer_fields(std::string_view text, char32_t a,
                                                              char32_t b, char32_t c);

}  // namespace tessaphon::time
