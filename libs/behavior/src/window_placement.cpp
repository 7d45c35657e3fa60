#include "tessaphon/behavior/window_placement.hpp"

#include <cmath>

namespace tessaphon::behavior {

std::optional<window::Placement> sanitize_placement(const window::Placement& placement) {
  const auto size_ok = [](float v) { return v >= 1.0F && v <= 100000.0F; };  // NaN fails both
  if (!size_ok(placement.normal.size[0]) || !size_ok(placement.normal.size[1])) return std::nullopt;
  window::Placement out = placement;
  if (!std::isfinite(out.normal.pos[0]) || !std::isfinite(out.normal.pos[1])) out.normal.pos = {0, 0};
  if (!(std::isfinite(out.scale) && out.scale > 0.0F && out.scale <= 16.0F)) out.scale = 1.0F;
  if (!(std::isfinite(out.zoom) && out.zoom >= 0.1F && out.zoom <= 10.0F)) out.zoom = 1.0F;
  return out;
}

}  // namespace tessaphon::behavior
