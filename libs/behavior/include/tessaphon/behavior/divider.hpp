#pragma once
// Dragging the divider between two panes of a row or column to a new position.
#include <cstddef>
#include <span>
#include <vector>

namespace tessaphon::behavior {

struct Pane {
  float size = 0;
  float min = 0;
  float max = 0;
};

// New pane sizes after dragging divider `k` (between panes k and k + 1) to `target`, measured
// from the start of pane 0. Only the pane beside the divider on the growing side grows; on the
// shrinking side the nearest pane gives way first. With `neighbours_only` only panes k and k + 1
// change. A non-finite target or a divider after the last pane changes nothing.
std::vector<float> divider_drag(std::span<const Pane> panes, std::size_t k, bool neighbours_only, float target);

}  // namespace tessaphon::behavior
