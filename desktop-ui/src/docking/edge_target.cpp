#include "tessaphon/desktop_ui/docking/edge_target.hpp"

#include <cmath>

namespace tessaphon::desktop_ui::docking {

namespace {
// The smaller or larger of two values, passing over a NaN on either side.
float lesser(float a, float b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::min(a, b); }
float greater(float a, float b) { return std::isnan(b) ? a : std::isnan(a) ? b : std::max(a, b); }
}  // namespace

std::optional<EdgeTargetShape> edge_drop_target(dock::DockSide side, const EdgeTargetContext& context) {
  if (context.layout == nullptr) return std::nullopt;
  const dock::PanelTest<Panel> test = [&](const Panel& p) { return context.panel_test && context.panel_test(p); };
  const dock::TreePath route = dock::region_path(*context.layout, side, test);
  if (!route.empty()) {
    if (!context.layout->root || dock::node_at(*context.layout->root, dock::TreePath(route.begin(), route.end() - 1)) == nullptr)
      return std::nullopt;
    if (!std::holds_alternative<dock::Split<Panel>>(
            dock::node_at(*context.layout->root, dock::TreePath(route.begin(), route.end() - 1))->value))
      return std::nullopt;
  }
  std::optional<dock::Rect> region;
  for (const auto& frame : context.frames) {
    if (frame.path.size() < route.size() || !std::equal(route.begin(), route.end(), frame.path.begin())) continue;
    if (!region) {
      region = frame.rect;
      continue;
    }
    region->min_x = lesser(region->min_x, frame.rect.min_x);
    region->min_y = lesser(region->min_y, frame.rect.min_y);
    region->max_x = greater(region->max_x, frame.rect.max_x);
    region->max_y = greater(region->max_y, frame.rect.max_y);
  }
  if (!region) return std::nullopt;
  const auto [x0, y0, x1, y1] = *region;
  const float t = lesser(lesser(context.thickness, (x1 - x0) / 4), (y1 - y0) / 4);
  bool left = side == dock::DockSide::Start;
  if (side == dock::DockSide::Start || side == dock::DockSide::End) left = left != context.mirrored;
  EdgeTargetShape shape;
  shape.side = side;
  if (side == dock::DockSide::Top) {
    shape.preview = {x0, y0, x1, y0 + t};
    shape.edge = {x0, y0, x1, y0};
  } else if (side == dock::DockSide::Bottom) {
    shape.preview = {x0, y1 - t, x1, y1};
    shape.edge = {x0, y1, x1, y1};
  } else if (left) {
    shape.preview = {x0, y0, x0 + t, y1};
    shape.edge = {x0, y0, x0, y1};
  } else {
    shape.preview = {x1 - t, y0, x1, y1};
    shape.edge = {x1, y0, x1, y1};
  }
  return shape;
}

std::optional<StepSizing> panel_step_sizing(const ui_patterns::DockHost<Panel>& host, Panel panel) {
  const std::optional<ui_patterns::PanelDescription> description =
      ui_patterns::lookup_clone_keyed_entry(host.descriptions, panel);
  if (!description) return std::nullopt;
  ui_patterns::StepLengths lengths;
  if (const auto* own = std::get_if<ui_patterns::StepLengths>(&description->step_sizing)) {
    lengths = *own;
  } else {
    const std::size_t size_class = std::get<std::uint8_t>(description->step_sizing);
    if (size_class >= host.standard_steps.size()) return std::nullopt;
    lengths = host.standard_steps[size_class];
  }
  const auto usable = [](float v) { return std::isfinite(v) && v > 0.0F; };
  if (!usable(lengths.base) || !usable(lengths.step) || description->step_count == 0) return std::nullopt;
  return StepSizing{lengths.base, lengths.step, description->step_count};
}

}  // namespace tessaphon::desktop_ui::docking
