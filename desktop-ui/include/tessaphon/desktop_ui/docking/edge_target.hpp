#pragma once
// Geometry of the edge drop targets of a dock area, and the step sizes of a panel's column.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "tessaphon/desktop_ui/docking/panel.hpp"
#include "tessaphon/ui_panels/dock_layout.hpp"
#include "tessaphon/ui_patterns/panel_descriptions.hpp"

namespace tessaphon::desktop_ui::docking {

// One laid-out node of the tree as shown: its path and its rectangle (the node itself is not read).
using LaidOutFrame = ui_panels::LaidOutDockNode<Panel>;

struct EdgeTargetShape {
  dock::Rect preview;                // the strip highlighted while a drop there is possible
  std::array<float, 4> edge{};       // the outer side of the region: x1, y1, x2, y2
  dock::DockSide side = dock::DockSide::Start;
};

struct EdgeTargetContext {
  const Saved* layout = nullptr;
  std::function<bool(Panel)> panel_test;
  std::span<const LaidOutFrame> frames;
  float thickness = 0;
  bool mirrored = false;  // Start is the right-hand side
};

std::optional<EdgeTargetShape> edge_drop_target(dock::DockSide side, const EdgeTargetContext& context);

// How a panel's column grows: `base` at one step, `step` more for each further one.
struct StepSizing {
  float base = 0;
  float step = 0;
  std::uint16_t count = 1;
};

// The step sizing of a panel the host describes with positive finite lengths and at least one
// step; none otherwise.
std::optional<StepSizing> panel_step_sizing(const ui_patterns::DockHost<Panel>& host, Panel panel);

}  // namespace tessaphon::desktop_ui::docking
