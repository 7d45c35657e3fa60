#include "tessaphon/theme/recipe.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaphon::theme {
namespace {

using R = ColorRole;

constexpr ColorRole kOnAccentOver[] = {R::AccentSolid};
constexpr ColorRole kOnStatusOver[] = {R::GoodSolid, R::GoodSolidHover, R::GoodSolidPressed,
                                       R::WarnSolid, R::WarnSolidHover, R::WarnSolidPressed,
                                       R::BadSolid,  R::BadSolidHover,  R::BadSolidPressed,
                                       R::InfoSolid, R::InfoSolidHover, R::InfoSolidPressed};

RoleRecipe neutral(int step) {
  return {.kind = RecipeKind::Neutral, .step = step};
}
RoleRecipe surface(int step) {
  return {.kind = RecipeKind::Surface, .step = step};
}
RoleRecipe follow(int step, ColorRole base) {
  return {.kind = RecipeKind::Follow, .step = step, .role = base};
}
RoleRecipe accent(int step) {
  return {.kind = RecipeKind::Accent, .step = step};
}
RoleRecipe accent_mix() {
  return {.kind = RecipeKind::AccentMix, .step = 10, .second_step = 11, .factor = 0.5};
}
RoleRecipe status(StatusTone tone, int step) {
  return {.kind = RecipeKind::Status, .step = step, .tone = tone};
}
RoleRecipe status_mix(StatusTone tone) {
  return {
      .kind = RecipeKind::StatusMix, .step = 10, .second_step = 11, .factor = 0.5, .tone = tone};
}
RoleRecipe literal(Rgba8 color) {
  return {.kind = RecipeKind::Literal, .literal = color};
}
RoleRecipe fixed_oklch(double l, double c, double h) {
  return {.kind = RecipeKind::FixedOklch, .oklch = {l, c, h}};
}
RoleRecipe same_as(ColorRole role) {
  return {.kind = RecipeKind::SameAs, .role = role};
}
RoleRecipe alpha_of(std::uint8_t alpha, ColorRole role) {
  return {.kind = RecipeKind::AlphaOf, .role = role, .alpha = alpha};
}
RoleRecipe edge(double amount) {
  return {.kind = RecipeKind::Edge, .factor = amount};
}
RoleRecipe strong_state(ColorRole state, double amount) {
  return {.kind = RecipeKind::StrongState,
          .factor = amount,
          .role = R::AccentStrong,
          .solid = R::AccentSolid,
          .state = state,
          .text = R::TextOnStrong};
}
RoleRecipe best_text(std::span<const ColorRole> over) {
  return {.kind = RecipeKind::BestText, .over = over};
}

// Literal colours below are written as 0xAABBGGRR words through `rgba`.
RoleRecipe status_recipe(std::size_t offset, StatusTone tone) {
  switch (offset) {
    case 0:
      return status(tone, 11);
    case 1:
      return status(tone, 3);
    case 2:
      return status(tone, 7);
    case 3:
      return status(tone, 9);
    case 4:
      return status(tone, 10);
    default:
      return status_mix(tone);
  }
}

RoleRecipe recipe_for(ColorRole role, bool light) {
  const auto pick = [light](RoleRecipe a, RoleRecipe b) { return light ? a : b; };
  const std::size_t index = role_index(role);
  if (index >= role_index(R::GoodFg) && index <= role_index(R::InfoSolidPressed)) {
    const std::size_t offset = index - role_index(R::GoodFg);
    return status_recipe(offset % 6, static_cast<StatusTone>(offset / 6));
  }
  if (index >= role_index(R::DataSeries0) && index <= role_index(R::DataSeries7)) {
    const double hue = 25.0 + 45.0 * static_cast<double>(index - role_index(R::DataSeries0));
    return fixed_oklch(light ? 0.56 : 0.72, 0.15, hue);
  }
  switch (role) {
    case R::SurfaceBackground:
      return pick(surface(3), surface(2));
    case R::SurfaceCanvas:
      return same_as(R::SurfaceBackground);
    case R::SurfaceCanvasPattern:
      return same_as(R::SurfaceCanvas);
    case R::SurfacePage:
      return same_as(R::SurfaceCanvas);
    case R::SurfacePanel:
      return pick(neutral(2), neutral(3));
    case R::SurfaceChrome:
      return same_as(R::SurfacePanel);
    case R::SurfaceRaised:
      return pick(surface(1), surface(4));
    case R::SurfaceSunken:
      return surface(1);
    case R::SurfaceControl:
      return same_as(R::StateHover);
    case R::SurfaceKnob:
      return pick(neutral(1), neutral(12));
    case R::SurfaceScrim:
      return pick(literal(rgba(0, 0, 0, 0x59)), literal(rgba(0, 0, 0, 0x80)));
    case R::SurfaceInverse:
      return neutral(12);
    case R::SurfaceShadow:
      return pick(literal(rgba(0, 0, 0, 0x32)), literal(rgba(0, 0, 0, 0x96)));
    case R::TextNormal:
      return neutral(12);
    case R::TextMuted:
      return neutral(11);
    case R::TextFaint:
      return neutral(10);
    case R::TextDisabled:
      return neutral(9);
    case R::TextOnAccent:
      return best_text(kOnAccentOver);
    case R::TextOnStrong:
      return literal(kOpaqueWhite);
    case R::TextOnStatus:
      return best_text(kOnStatusOver);
    case R::TextOnSelected:
      return neutral(12);
    case R::TextOnInverse:
      return neutral(1);
    case R::LineDivider:
      return surface(6);
    case R::LineBorder:
      return surface(7);
    case R::LineControlEdge:
      return surface(8);
    case R::LineOutline:
      return same_as(R::TextMuted);
    case R::LineKnobEdge:
      return pick(same_as(R::TextMuted), literal(rgba(0, 0, 0, 0)));
    case R::LineFrame:
      return pick(same_as(R::LineControlEdge), neutral(1));
    case R::LineMark:
      return neutral(8);
    case R::LineGrip:
      return pick(surface(4), surface(5));
    case R::LineFocus:
      return accent(9);
    case R::AccentSolid:
      return accent(9);
    case R::AccentHover:
      return accent(10);
    case R::AccentPressed:
      return accent_mix();
    case R::AccentStrong:
      return {.kind = RecipeKind::Strong, .role = R::AccentSolid};
    case R::AccentStrongHover:
      return strong_state(R::AccentHover, 0.06);
    case R::AccentStrongPressed:
      return strong_state(R::AccentPressed, 0.1);
    case R::AccentSoft:
      return pick(accent(3), accent(4));
    case R::AccentBorder:
      return same_as(R::AccentSolid);
    case R::AccentText:
      return accent(11);
    case R::AccentOnSoft:
      return same_as(R::AccentText);
    case R::StateHover:
      return pick(surface(3), surface(4));
    case R::StatePressed:
      return pick(follow(4, R::StateHover), follow(5, R::StateHover));
    case R::StateSelected:
      return pick(surface(5), surface(6));
    case R::StateSelectedHover:
      return pick(follow(6, R::StateSelected), follow(7, R::StateSelected));
    case R::StateDisabledFill:
      return same_as(R::SurfacePanel);
    case R::StateTextSelection:
      return alpha_of(70, R::AccentSolid);
    case R::StateMatch:
      return alpha_of(90, R::DataYellow);
    case R::StateMatchCurrent:
      return alpha_of(110, R::WarnSolid);
    case R::StateStripe:
      return alpha_of(64, R::StateHover);
    case R::OverlayStroke:
      return accent(9);
    case R::OverlayLine:
      return same_as(R::AccentSolid);
    case R::OverlayHalo:
      return literal(rgba(0, 0, 0, 0x99));
    case R::OverlayHandleFill:
      return literal(kOpaqueWhite);
    case R::OverlayHandleStroke:
      return same_as(R::AccentSolid);
    case R::OverlayMarquee:
      return literal(kOpaqueWhite);
    case R::OverlayGuide:
      return literal(rgba(0x4a, 0xff, 0xff, 0xff));
    case R::OverlayGrid:
      return literal(rgba(0x8c, 0x8c, 0x8c, 0xff));
    case R::OverlayCheckerLight:
      return literal(rgba(0xfa, 0xfa, 0xfa, 0xff));
    case R::OverlayCheckerDark:
      return literal(rgba(0xd6, 0xd6, 0xd6, 0xff));
    case R::OverlayTrail:
      return alpha_of(110, R::AccentSolid);
    case R::DataRed:
      return literal(rgba(0xeb, 0x1e, 0x1e));
    case R::DataGreen:
      return literal(rgba(0x1e, 0xeb, 0x1e));
    case R::DataBlue:
      return literal(rgba(0x28, 0x28, 0xf0));
    case R::DataLuma:
      return neutral(12);
    case R::DataCyan:
      return literal(rgba(0x00, 0xc8, 0xeb));
    case R::DataMagenta:
      return literal(rgba(0xe6, 0x00, 0xa0));
    case R::DataYellow:
      return literal(rgba(0xf0, 0xdc, 0x00));
    case R::DataScope:
      return literal(rgba(0x28, 0x28, 0x28));
    case R::DataBackdrop:
      return alpha_of(128, R::TextMuted);
    case R::DataSelection:
      return alpha_of(89, R::AccentSolid);
    case R::CaptionCloseHover:
      return literal(rgba(0xc4, 0x2b, 0x1c));
    case R::CaptionClosePressed:
      return alpha_of(230, R::CaptionCloseHover);
    case R::CaptionCloseText:
      return literal(kOpaqueWhite);
    case R::CaptionDisc:
      return alpha_of(26, R::TextNormal);
    case R::CaptionInactive:
      return same_as(R::TextFaint);
    case R::CaptionPressed:
      return same_as(R::TextMuted);
    case R::EdgeLight:
      return edge(0.15);
    case R::EdgeDark:
      return edge(-0.26);
    default:
      return literal(kOpaqueBlack);
  }
}

const TonalRamp& status_ramp(const ThemeRamps& ramps, StatusTone tone) {
  return ramps.status[static_cast<std::size_t>(tone)];
}

// White's and black's worst contrast over backdrops of luminance `y`, in the form that keeps
// white's ratio finite for any luminance.
double white_ratio_over(double y) {
  return (std::max(y, 1.0) + 0.05) / (std::min(y, 1.0) + 0.05);
}
double black_ratio_over(double y) {
  return (y + 0.05) / 0.05;
}

}  // namespace

bool is_dependent(RecipeKind kind) {
  switch (kind) {
    case RecipeKind::Edge:
    case RecipeKind::AlphaOf:
    case RecipeKind::SameAs:
    case RecipeKind::Strong:
    case RecipeKind::StrongState:
    case RecipeKind::BestText:
      return true;
    default:
      return false;
  }
}

RoleRecipe role_recipe(ColorRole role, Variant variant) {
  return recipe_for(role, variant == Variant::Light);
}

Rgba8 anchored_surface(int step, Variant variant, const SurfaceAnchor& anchor, Rgba8 neutral_seed) {
  const double lightness = std::clamp(ramp_lightness(variant, step) + anchor.offset, 0.0, 1.0);
  if (anchor.follows) return oklch_to_srgb({lightness, anchor.chroma, anchor.hue});
  const Oklch seed = oklab_to_oklch(srgb_to_oklab(neutral_seed));
  return oklch_to_srgb(
      {lightness, ramp_chroma_scale(step) * std::min(seed.c, kNeutralChromaCap), seed.h});
}

Rgba8 evaluate_base_recipe(const RoleRecipe& recipe, const ThemeRamps& ramps) {
  switch (recipe.kind) {
    case RecipeKind::Neutral:
    case RecipeKind::Surface:
    case RecipeKind::Follow:
      return ramps.neutral.step(recipe.step);
    case RecipeKind::Accent:
      return ramps.accent.step(recipe.step);
    case RecipeKind::AccentMix:
      return mix_oklab(ramps.accent.step(recipe.step), ramps.accent.step(recipe.second_step),
                       recipe.factor);
    case RecipeKind::Status:
      return status_ramp(ramps, recipe.tone).step(recipe.step);
    case RecipeKind::StatusMix: {
      const TonalRamp& ramp = status_ramp(ramps, recipe.tone);
      return mix_oklab(ramp.step(recipe.step), ramp.step(recipe.second_step), recipe.factor);
    }
    case RecipeKind::Literal:
      return recipe.literal;
    case RecipeKind::FixedOklch:
      return oklch_to_srgb(recipe.oklch);
    default:
      return kOpaqueBlack;
  }
}

Rgba8 evaluate_dependent_recipe(const RoleRecipe& recipe, const ColorTokens& palette,
                                const ColorTokens& derived) {
  switch (recipe.kind) {
    case RecipeKind::Edge: {
      const Oklch panel = oklab_to_oklch(srgb_to_oklab(theme_color(palette, R::SurfacePanel)));
      return oklch_to_srgb({std::clamp(panel.l + recipe.factor, 0.0, 1.0), panel.c, panel.h});
    }
    case RecipeKind::AlphaOf:
      return with_alpha(theme_color(palette, recipe.role), recipe.alpha);
    case RecipeKind::SameAs:
    case RecipeKind::Strong:
      return theme_color(palette, recipe.role);
    case RecipeKind::StrongState: {
      const double spread = std::abs(srgb_to_oklab(theme_color(derived, recipe.solid)).l -
                                     srgb_to_oklab(theme_color(derived, recipe.state)).l);
      const double step = std::max(recipe.factor, spread);
      const Rgba8 strong = theme_color(palette, recipe.role);
      const double direction =
          relative_luminance(theme_color(palette, recipe.text)) < relative_luminance(strong) ? 1.0
                                                                                             : -1.0;
      const Oklch from = oklab_to_oklch(srgb_to_oklab(strong));
      double lightness = from.l + direction * step;
      if (lightness < 0.0 || lightness > 1.0) lightness = from.l - direction * step;
      lightness = std::clamp(lightness, 0.0, 1.0);
      return with_alpha(oklch_to_srgb({lightness, from.c, from.h}), alpha_of(strong));
    }
    case RecipeKind::BestText: {
      const Rgba8 panel = theme_color(palette, R::SurfacePanel);
      double white = std::numeric_limits<double>::infinity();
      double black = std::numeric_limits<double>::infinity();
      for (const ColorRole role : recipe.over) {
        const double y = relative_luminance(flatten_over(theme_color(palette, role), panel));
        white = std::min(white, white_ratio_over(y));
        black = std::min(black, black_ratio_over(y));
      }
      return black <= white ? kOpaqueWhite : kOpaqueBlack;
    }
    default:
      return kOpaqueBlack;
  }
}

}  // namespace tessaphon::theme
