#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "tessaphon/theme/color.hpp"

namespace tessaphon::theme {

// The palette, one colour per role. A field's path ("status.good.solid_hover", "data.series.3")
// is the token name of its role, and roles are numbered in field order.
struct SurfaceColors {
  Rgba8 background, canvas, canvas_pattern, page, panel, chrome, raised, sunken, control, knob,
      scrim, inverse, shadow;
  friend bool operator==(const SurfaceColors&, const SurfaceColors&) = default;
};
struct TextColors {
  Rgba8 normal, muted, faint, disabled, on_accent, on_strong, on_status, on_selected, on_inverse;
  friend bool operator==(const TextColors&, const TextColors&) = default;
};
struct LineColors {
  Rgba8 divider, border, control_edge, outline, knob_edge, frame, mark, grip, focus;
  friend bool operator==(const LineColors&, const LineColors&) = default;
};
struct AccentColors {
  Rgba8 solid, hover, pressed, strong, strong_hover, strong_pressed, soft, border, text, on_soft;
  friend bool operator==(const AccentColors&, const AccentColors&) = default;
};
struct StatusColors {
  Rgba8 fg, bg, border, solid, solid_hover, solid_pressed;
  friend bool operator==(const StatusColors&, const StatusColors&) = default;
};
struct StatusTones {
  StatusColors good, warn, bad, info;
  friend bool operator==(const StatusTones&, const StatusTones&) = default;
};
struct StateColors {
  Rgba8 hover, pressed, selected, selected_hover, disabled_fill, text_selection, match,
      match_current, stripe;
  friend bool operator==(const StateColors&, const StateColors&) = default;
};
struct OverlayColors {
  Rgba8 stroke, line, halo, handle_fill, handle_stroke, marquee, guide, grid, checker_light,
      checker_dark, trail;
  friend bool operator==(const OverlayColors&, const OverlayColors&) = default;
};
struct DataColors {
  std::array<Rgba8, 8> series;
  Rgba8 red, green, blue, luma, cyan, magenta, yellow, scope, backdrop, selection;
  friend bool operator==(const DataColors&, const DataColors&) = default;
};
struct CaptionColors {
  Rgba8 close_hover, close_pressed, close_text, disc, inactive, pressed;
  friend bool operator==(const CaptionColors&, const CaptionColors&) = default;
};
struct EdgeColors {
  Rgba8 light, dark;
  friend bool operator==(const EdgeColors&, const EdgeColors&) = default;
};

struct ColorTokens {
  SurfaceColors surface{};
  TextColors text{};
  LineColors line{};
  AccentColors accent{};
  StatusTones status{};
  StateColors state{};
  OverlayColors overlay{};
  DataColors data{};
  CaptionColors caption{};
  EdgeColors edge{};
  friend bool operator==(const ColorTokens&, const ColorTokens&) = default;
};

inline constexpr std::size_t kColorRoleCount = 111;
static_assert(sizeof(ColorTokens) == kColorRoleCount * sizeof(Rgba8),
              "the palette is one packed colour per role, in role order");

// One palette slot, numbered in the field order of `ColorTokens`.
enum class ColorRole : std::uint8_t {
  SurfaceBackground,
  SurfaceCanvas,
  SurfaceCanvasPattern,
  SurfacePage,
  SurfacePanel,
  SurfaceChrome,
  SurfaceRaised,
  SurfaceSunken,
  SurfaceControl,
  SurfaceKnob,
  SurfaceScrim,
  SurfaceInverse,
  SurfaceShadow,
  TextNormal,
  TextMuted,
  TextFaint,
  TextDisabled,
  TextOnAccent,
  TextOnStrong,
  TextOnStatus,
  TextOnSelected,
  TextOnInverse,
  LineDivider,
  LineBorder,
  LineControlEdge,
  LineOutline,
  LineKnobEdge,
  LineFrame,
  LineMark,
  LineGrip,
  LineFocus,
  AccentSolid,
  AccentHover,
  AccentPressed,
  AccentStrong,
  AccentStrongHover,
  AccentStrongPressed,
  AccentSoft,
  AccentBorder,
  AccentText,
  AccentOnSoft,
  GoodFg,
  GoodBg,
  GoodBorder,
  GoodSolid,
  GoodSolidHover,
  GoodSolidPressed,
  WarnFg,
  WarnBg,
  WarnBorder,
  WarnSolid,
  WarnSolidHover,
  WarnSolidPressed,
  BadFg,
  BadBg,
  BadBorder,
  BadSolid,
  BadSolidHover,
  BadSolidPressed,
  InfoFg,
  InfoBg,
  InfoBorder,
  InfoSolid,
  InfoSolidHover,
  InfoSolidPressed,
  StateHover,
  StatePressed,
  StateSelected,
  StateSelectedHover,
  StateDisabledFill,
  StateTextSelection,
  StateMatch,
  StateMatchCurrent,
  StateStripe,
  OverlayStroke,
  OverlayLine,
  OverlayHalo,
  OverlayHandleFill,
  OverlayHandleStroke,
  OverlayMarquee,
  OverlayGuide,
  OverlayGrid,
  OverlayCheckerLight,
  OverlayCheckerDark,
  OverlayTrail,
  DataSeries0,
  DataSeries1,
  DataSeries2,
  DataSeries3,
  DataSeries4,
  DataSeries5,
  DataSeries6,
  DataSeries7,
  DataRed,
  DataGreen,
  DataBlue,
  DataLuma,
  DataCyan,
  DataMagenta,
  DataYellow,
  DataScope,
  DataBackdrop,
  DataSelection,
  CaptionCloseHover,
  CaptionClosePressed,
  CaptionCloseText,
  CaptionDisc,
  CaptionInactive,
  CaptionPressed,
  EdgeLight,
  EdgeDark,
  None = 255,
};

constexpr std::size_t role_index(ColorRole role) {
  return static_cast<std::size_t>(role);
}
constexpr ColorRole role_at(std::size_t index) {
  return static_cast<ColorRole>(index);
}

// The role's dotted token name; defined for the 111 roles only.
std::string_view color_role_name(ColorRole role);

// The role whose token name is exactly `name`, or `ColorRole::None`.
ColorRole color_role_from_name(std::string_view name);

// One slot of the palette; a plain read, cheap enough for every draw call.
Rgba8 theme_color(const ColorTokens& palette, ColorRole role);
void set_theme_color(ColorTokens& palette, ColorRole role, Rgba8 color);

}  // namespace tessaphon::theme
