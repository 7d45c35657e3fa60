#pragma once
// Names that an automatic naming rule gives new clips.
#include <cstdint>
#include <string>

#include "tessaphon/tssn/auto_names.hpp"

namespace tessaphon::engine {

// The rule's name, `zeros` "0" characters, `number` + `index` in decimal (saturating) and the
// suffix, with nothing between them. The zeros are a fixed prefix, not a width: Take, 2 zeros and
// number 10 give "Take0010".
std::string auto_name_text(const tssn::AutoName& rule, std::uint64_t index);

}  // namespace tessaphon::engine
