#pragma once
#include <cstdint>
#include <optional>

#include "tessaphon/theme/tokens.hpp"

namespace tessaphon::theme {

enum class Emphasis : std::uint8_t { Solid = 0, Soft = 1, Outline = 2, Ghost = 3, Filled = 4 };
enum class Tone : std::uint8_t { Neutral = 0, Accent = 1, Info = 2, Good = 3, Warn = 4, Bad = 5 };

struct StatefulColors {
  Rgba8 normal = 0, hover = 0, pressed = 0, disabled = 0;
  friend bool operator==(const StatefulColors&, const StatefulColors&) = default;
};

// Which radius of the shape tokens a control is drawn with.
enum class WidgetRadius : std::uint8_t { Control = 0, Button = 1, Pill = 2 };

struct WidgetColors {
  std::optional<StatefulColors> border;  // absent: no outline
  WidgetRadius radius = WidgetRadius::Button;
  StatefulColors fill;
  StatefulColors foreground;
  StatefulColors secondary_foreground;
  friend bool operator==(const WidgetColors&, const WidgetColors&) = default;
};

// The seven palette roles a tone draws with.
struct ToneRoles {
  ColorRole background, text, border, solid, solid_hover, solid_pressed, on_solid;
};
const ToneRoles& tone_roles(Tone tone);

// A control's colours in its four states for a look; called per control per frame, so it
// allocates nothing.
WidgetColors derive_widget_colors(Emphasis emphasis, Tone tone, const Tokens& tokens);

// Straight float channels (nominally 0 to 1) to the toolkit's premultiplied packed colour.
std::uint32_t rgba_to_color32(float red, float green, float blue, float alpha);

}  // namespace tessaphon::theme
