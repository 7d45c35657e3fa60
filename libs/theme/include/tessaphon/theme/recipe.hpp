#pragma once
#include <cstdint>
#include <span>

#include "tessaphon/theme/color_tokens.hpp"
#include "tessaphon/theme/ramp.hpp"

namespace tessaphon::theme {

enum class StatusTone : std::uint8_t { Good, Warn, Bad, Info };

enum class RecipeKind : std::uint8_t {
  // Base kinds: need only the ramps.
  Neutral,
  Surface,
  Follow,
  Accent,
  AccentMix,
  Status,
  StatusMix,
  Literal,
  FixedOklch,
  // Dependent kinds: read other roles of the palette being built.
  Edge,
  AlphaOf,
  SameAs,
  Strong,
  StrongState,
  BestText,
};

// How one role's colour is derived when the theme does not set it. Only the operands of the
// kind are meaningful.
struct RoleRecipe {
  RecipeKind kind = RecipeKind::Literal;
  int step = 0;
  int second_step = 0;
  double factor = 0.0;  // mix factor, `Edge` amount or `StrongState` amount
  StatusTone tone = StatusTone::Good;
  ColorRole role = ColorRole::None;  // base, source or strong role
  ColorRole solid = ColorRole::None;
  ColorRole state = ColorRole::None;
  ColorRole text = ColorRole::None;
  std::uint8_t alpha = 255;
  Rgba8 literal = 0;
  Oklch oklch{};
  std::span<const ColorRole> over{};  // the backdrops a `BestText` role reads on
};

bool is_dependent(RecipeKind kind);

RoleRecipe role_recipe(ColorRole role, Variant variant);

// The six ramps of one derivation.
struct ThemeRamps {
  TonalRamp neutral;
  TonalRamp accent;
  std::array<TonalRamp, 4> status;  // good, warn, bad, info
};

// Where `Surface` and `Follow` roles sit: relative to a step's lightness, and with the anchor's
// own chroma and hue when it follows an override.
struct SurfaceAnchor {
  bool follows = false;
  double offset = 0.0;
  double chroma = 0.0;
  double hue = 0.0;
  int step = 0;
  Variant variant = Variant::Light;
};

// The `Surface` formula at `step`; `neutral_seed` supplies chroma and hue when the anchor does
// not follow.
Rgba8 anchored_surface(int step, Variant variant, const SurfaceAnchor& anchor, Rgba8 neutral_seed);

// A base kind's colour from the ramps (`Surface` and `Follow` as plain neutral steps).
Rgba8 evaluate_base_recipe(const RoleRecipe& recipe, const ThemeRamps& ramps);

// A dependent kind's colour from the palette being built; `derived` is the palette before any
// override, which `StrongState` measures its step on.
Rgba8 evaluate_dependent_recipe(const RoleRecipe& recipe, const ColorTokens& palette,
                                const ColorTokens& derived);

}  // namespace tessaphon::theme
