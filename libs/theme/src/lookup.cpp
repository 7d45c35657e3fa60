#include "tessaphon/theme/lookup.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaphon::theme {
namespace {

using R = ColorRole;

constexpr std::array<ToneRoles, 6> kToneRoles = {{
    {R::SurfaceSunken, R::TextNormal, R::LineOutline, R::TextMuted, R::TextMuted, R::TextNormal,
     R::SurfacePanel},
    {R::AccentSoft, R::AccentText, R::AccentBorder, R::AccentStrong, R::AccentStrongHover,
     R::AccentStrongPressed, R::TextOnStrong},
    {R::InfoBg, R::InfoFg, R::InfoBorder, R::InfoSolid, R::InfoSolidHover, R::InfoSolidPressed,
     R::TextOnStatus},
    {R::GoodBg, R::GoodFg, R::GoodBorder, R::GoodSolid, R::GoodSolidHover, R::GoodSolidPressed,
     R::TextOnStatus},
    {R::WarnBg, R::WarnFg, R::WarnBorder, R::WarnSolid, R::WarnSolidHover, R::WarnSolidPressed,
     R::TextOnStatus},
    {R::BadBg, R::BadFg, R::BadBorder, R::BadSolid, R::BadSolidHover, R::BadSolidPressed,
     R::TextOnStatus},
}};

constexpr Rgba8 kTransparent = 0;

StatefulColors same_three(Rgba8 color, Rgba8 disabled) {
  return {color, color, color, disabled};
}

// The disabled fills mix two palette colours in OKLab on every look-up; a control's pair rarely
// changes between frames, so each thread remembers its recent mixes in a small fixed table.
Rgba8 disabled_mix(Rgba8 from, Rgba8 to) {
  struct Remembered {
    Rgba8 from = 0, to = 0, mixed = 0;
    bool filled = false;
  };
  constexpr std::size_t kSlots = 64;
  thread_local std::array<Remembered, kSlots> remembered{};
  const std::uint64_t key = (std::uint64_t{from} << 32) | to;
  Remembered& slot = remembered[(key * 0x9e3779b97f4a7c15ull) >> 58];
  if (!slot.filled || slot.from != from || slot.to != to) {
    slot = {from, to, mix_oklab(from, to, 0.5), true};
  }
  return slot.mixed;
}

std::uint8_t float_channel(float x) {
  if (std::isnan(x)) return 0;
  const float positive = std::max(x, 0.0f);
  if (positive > 1.0f) return 255;
  return static_cast<std::uint8_t>(std::clamp(std::round(positive * 255.0f), 0.0f, 255.0f));
}

std::uint32_t premultiply(std::uint32_t channel, std::uint32_t alpha) {
  const std::uint32_t t = channel * alpha;
  return (t + 128 + ((t + 128) >> 8)) >> 8;
}

}  // namespace

const ToneRoles& tone_roles(Tone tone) {
  return kToneRoles[static_cast<std::size_t>(tone)];
}

WidgetColors derive_widget_colors(Emphasis emphasis, Tone tone, const Tokens& tokens) {
  const ColorTokens& palette = tokens.color;
  const ToneRoles& roles = tone_roles(tone);
  const auto color = [&palette](ColorRole role) { return theme_color(palette, role); };
  const bool neutral = tone == Tone::Neutral;
  const Rgba8 text = color(roles.text);
  const Rgba8 second = neutral ? color(R::TextMuted) : text;
  const Rgba8 disabled_text = color(R::TextDisabled);
  const Rgba8 border = color(roles.border);

  WidgetColors result;
  result.radius = WidgetRadius::Button;
  switch (emphasis) {
    case Emphasis::Solid: {
      const Rgba8 solid = color(roles.solid);
      result.fill = {solid, color(roles.solid_hover), color(roles.solid_pressed),
                     disabled_mix(solid, color(R::StateDisabledFill))};
      result.foreground = same_three(color(roles.on_solid), disabled_text);
      result.secondary_foreground = result.foreground;
      break;
    }
    case Emphasis::Soft:
      result.fill = same_three(color(roles.background), color(R::StateDisabledFill));
      result.foreground = same_three(text, disabled_text);
      result.secondary_foreground = result.foreground;
      result.border = same_three(border, color(R::LineDivider));
      break;
    case Emphasis::Outline: {
      result.fill = {kTransparent, color(R::StateHover), color(R::StatePressed), kTransparent};
      result.foreground = same_three(text, disabled_text);
      result.secondary_foreground = same_three(second, disabled_text);
      const Rgba8 active = neutral ? color(R::TextNormal) : border;
      result.border = StatefulColors{border, active, active, color(R::LineDivider)};
      break;
    }
    case Emphasis::Ghost:
      result.fill = {kTransparent, color(R::StateHover), color(R::StatePressed), kTransparent};
      result.foreground = same_three(text, disabled_text);
      result.secondary_foreground = same_three(second, disabled_text);
      result.border = StatefulColors{};
      break;
    case Emphasis::Filled: {
      const Rgba8 control = color(R::SurfaceControl);
      result.fill = {control, color(R::StateHover), color(R::StatePressed),
                     disabled_mix(control, color(R::StateDisabledFill))};
      result.foreground = same_three(text, disabled_text);
      result.secondary_foreground = same_three(second, disabled_text);
      result.border = StatefulColors{kTransparent, neutral ? color(R::LineControlEdge) : border,
                                     neutral ? color(R::AccentBorder) : border, kTransparent};
      break;
    }
  }
  return result;
}

std::uint32_t rgba_to_color32(float red, float green, float blue, float alpha) {
  const std::uint32_t a = float_channel(alpha);
  if (a == 0) return 0;
  std::uint32_t r = float_channel(red);
  std::uint32_t g = float_channel(green);
  std::uint32_t b = float_channel(blue);
  if (a != 255) {
    r = premultiply(r, a);
    g = premultiply(g, a);
    b = premultiply(b, a);
  }
  return r | (g << 8) | (b << 16) | (a << 24);
}

}  // namespace tessaphon::theme
