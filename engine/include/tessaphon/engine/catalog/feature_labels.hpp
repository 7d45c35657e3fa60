#pragma once
#include <string_view>

namespace tessaphon::engine {

// A menu or option label as the user sees it: labels that name another vendor's products or
// features are replaced by a neutral wording, every other label comes back unchanged. Whole-label,
// case-sensitive match; pure, allocates nothing.
std::string_view neutral_feature_name(std::string_view label);

}  // namespace tessaphon::engine
