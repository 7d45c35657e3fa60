#include <array>
#include <cstring>

#include "tessaphon/theme/color_tokens.hpp"

namespace tessaphon::theme {
namespace {

constexpr std::array<std::string_view, kColorRoleCount> kRoleNames = {
    "surface.background",
    "surface.canvas",
    "surface.canvas_pattern",
    "surface.page",
    "surface.panel",
    "surface.chrome",
    "surface.raised",
    "surface.sunken",
    "surface.control",
    "surface.knob",
    "surface.scrim",
    "surface.inverse",
    "surface.shadow",
    "text.normal",
    "text.muted",
    "text.faint",
    "text.disabled",
    "text.on_accent",
    "text.on_strong",
    "text.on_status",
    "text.on_selected",
    "text.on_inverse",
    "line.divider",
    "line.border",
    "line.control_edge",
    "line.outline",
    "line.knob_edge",
    "line.frame",
    "line.mark",
    "line.grip",
    "line.focus",
    "accent.solid",
    "accent.hover",
    "accent.pressed",
    "accent.strong",
    "accent.strong_hover",
    "accent.strong_pressed",
    "accent.soft",
    "accent.border",
    "accent.text",
    "accent.on_soft",
    "status.good.fg",
    "status.good.bg",
    "status.good.border",
    "status.good.solid",
    "status.good.solid_hover",
    "status.good.solid_pressed",
    "status.warn.fg",
    "status.warn.bg",
    "status.warn.border",
    "status.warn.solid",
    "status.warn.solid_hover",
    "status.warn.solid_pressed",
    "status.bad.fg",
    "status.bad.bg",
    "status.bad.border",
    "status.bad.solid",
    "status.bad.solid_hover",
    "status.bad.solid_pressed",
    "status.info.fg",
    "status.info.bg",
    "status.info.border",
    "status.info.solid",
    "status.info.solid_hover",
    "status.info.solid_pressed",
    "state.hover",
    "state.pressed",
    "state.selected",
    "state.selected_hover",
    "state.disabled_fill",
    "state.text_selection",
    "state.match",
    "state.match_current",
    "state.stripe",
    "overlay.stroke",
    "overlay.line",
    "overlay.halo",
    "overlay.handle_fill",
    "overlay.handle_stroke",
    "overlay.marquee",
    "overlay.guide",
    "overlay.grid",
    "overlay.checker_light",
    "overlay.checker_dark",
    "overlay.trail",
    "data.series.0",
    "data.series.1",
    "data.series.2",
    "data.series.3",
    "data.series.4",
    "data.series.5",
    "data.series.6",
    "data.series.7",
    "data.red",
    "data.green",
    "data.blue",
    "data.luma",
    "data.cyan",
    "data.magenta",
    "data.yellow",
    "data.scope",
    "data.backdrop",
    "data.selection",
    "caption.close_hover",
    "caption.close_pressed",
    "caption.close_text",
    "caption.disc",
    "caption.inactive",
    "caption.pressed",
    "edge.light",
    "edge.dark",
};

constexpr std::size_t kShortestName = 8;
constexpr std::size_t kLongestName = 25;

static_assert(role_index(ColorRole::EdgeDark) + 1 == kColorRoleCount);

}  // namespace

std::string_view color_role_name(ColorRole role) {
  return kRoleNames[role_index(role)];
}

ColorRole color_role_from_name(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return ColorRole::None;
  for (std::size_t index = 0; index < kRoleNames.size(); ++index) {
    if (kRoleNames[index] == name) return role_at(index);
  }
  return ColorRole::None;
}

// The palette is standard-layout and holds nothing but the 111 colour words in role order, so a
// role's slot is found by its byte offset.
Rgba8 theme_color(const ColorTokens& palette, ColorRole role) {
  Rgba8 color;
  std::memcpy(&color,
              reinterpret_cast<const unsigned char*>(&palette) + role_index(role) * sizeof(Rgba8),
              sizeof(Rgba8));
  return color;
}

void set_theme_color(ColorTokens& palette, ColorRole role, Rgba8 color) {
  std::memcpy(reinterpret_cast<unsigned char*>(&palette) + role_index(role) * sizeof(Rgba8), &color,
              sizeof(Rgba8));
}

}  // namespace tessaphon::theme
