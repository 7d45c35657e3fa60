#pragma once
#include <optional>

#include "tessaphon/window/placement.hpp"

namespace tessaphon::behavior {

// A stored placement made usable: refused (none) unless both normal size components lie in
// [1, 100000]; a non-finite position becomes the origin, a scale outside (0, 16] and a zoom
// outside [0.1, 10] become 1.
std::optional<window::Placement> sanitize_placement(const window::Placement& placement);

}  // namespace tessaphon::behavior
