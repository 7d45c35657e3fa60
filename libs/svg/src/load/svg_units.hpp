#pragma once
// Numbers, lengths and transform lists as SVG attributes write them.
#include <optional>
#include <string_view>
#include <vector>

#include "tessaphon/svg/svg_guard_model.hpp"

namespace tessaphon::svg {

// A plain number with an optional "px" unit; a percentage is a fraction of `percent_of`.
std::optional<float> parse_length(std::string_view text, float percent_of);

// The numbers of a list separated by white space or commas; nothing when one is not a number.
std::optional<std::vector<float>> parse_number_list(std::string_view text);

// A transform list such as "translate(4 2) rotate(45)"; nothing when it cannot be read.
std::optional<Transform> parse_transform(std::string_view text);

}  // namespace tessaphon::svg
