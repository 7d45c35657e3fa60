#include "tessaphon/behavior/divider.hpp"

#include <cmath>

namespace tessaphon::behavior {

namespace {

// Room a pane has to give; a pane already below its minimum gives nothing.
float give(const Pane& p, float size) { return std::fmax(size - p.min, 0.0F); }

}  // namespace

std::vector<float> divider_drag(std::span<const Pane> panes, std::size_t k, bool neighbours_only, float target) {
  std::vector<float> sizes(panes.size());
  for (std::size_t i = 0; i < panes.size(); ++i) sizes[i] = panes[i].size;
  if (panes.size() < 2 || k > panes.size() - 2 || !std::isfinite(target)) return sizes;
  const std::size_t first = neighbours_only ? k : 0;
  const std::size_t end = neighbours_only ? k + 2 : panes.size();
  float base = 0.0F;
  for (std::size_t i = 0; i < first; ++i) base += sizes[i];
  float position = 0.0F;
  float shrink_before = 0.0F;
  for (std::size_t i = first; i <= k; ++i) {
    position += sizes[i];
    shrink_before += give(panes[i], sizes[i]);
  }
  float shrink_after = 0.0F;
  for (std::size_t i = k + 1; i < end; ++i) shrink_after += give(panes[i], sizes[i]);
  const float grow_before = std::fmax(panes[k].max - sizes[k], 0.0F);
  const float grow_after = std::fmax(panes[k + 1].max - sizes[k + 1], 0.0F);
  const float lowest = -std::fmin(shrink_before, grow_after);
  const float highest = std::fmin(shrink_after, grow_before);
  const float delta = std::fmin(highest, std::fmax(lowest, (target - base) - position));
  if (delta > 0.0F) {
    float left = delta;
    float taken = 0.0F;
    for (std::size_t i = k + 1; i < end && left > 0.0F; ++i) {
      const float t = std::fmin(left, give(panes[i], sizes[i]));
      sizes[i] -= t;
      taken += t;
      left -= t;
    }
    sizes[k] += taken;
  } else if (delta < 0.0F) {
    float left = -delta;
    float taken = 0.0F;
    for (std::size_t i = k + 1; i-- > first && left > 0.0F;) {
      const float t = std::fmin(left, give(panes[i], sizes[i]));
      sizes[i] -= t;
      taken += t;
      left -= t;
    }
    sizes[k + 1] += taken;
  }
  return sizes;
}

}  // namespace tessaphon::behavior
