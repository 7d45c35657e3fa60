#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/theme/color_tokens.hpp"
#include "tessaphon/theme/recipe.hpp"

namespace tessaphon::theme {

// What a foreground is drawn on: a role of the palette (seen over the panel), or a fixed colour
// standing for arbitrary content under the overlay halo.
struct Backdrop {
  bool is_literal = false;
  ColorRole role = ColorRole::None;
  Rgba8 literal = 0;
};

enum class ContrastMode : std::uint8_t { Repair, TextOn };

struct ContrastRule {
  std::span<const ColorRole> foregrounds;
  std::span<const Backdrop> backdrops;
  double target = 0.0;
  double high_contrast_target = 0.0;
  ContrastMode mode = ContrastMode::Repair;
  double target_in_force(bool high_contrast) const {
    return high_contrast ? high_contrast_target : target;
  }
};

// The fixed rules, in the order they are enforced and audited.
std::span<const ContrastRule> contrast_rules();

// One audited foreground over one backdrop key (literal backdrops share the halo's role number).
struct ContrastMeasure {
  double ratio = 0.0;
  double target = 0.0;
  ColorRole foreground = ColorRole::None;
  ColorRole backdrop = ColorRole::None;
  friend bool operator==(const ContrastMeasure&, const ContrastMeasure&) = default;
};

// The colour a backdrop entry shows in `palette`.
Rgba8 backdrop_color(const ColorTokens& palette, const Backdrop& backdrop);

// The contrast of `foreground` drawn over the entry.
double contrast_over(const ColorTokens& palette, Rgba8 foreground, const Backdrop& backdrop);

struct WorstBackdrop {
  double ratio = 0.0;
  Rgba8 color = 0;
};
// The smallest contrast over the entries and the backdrop colour where it occurs (the first
// among equals); nothing for no entries.
std::optional<WorstBackdrop> min_contrast_over(const ColorTokens& palette, Rgba8 foreground,
                                               std::span<const Backdrop> backdrops);

std::vector<ContrastMeasure> audit_contrast(const ColorTokens& palette,
                                            std::span<const ContrastRule> rules,
                                            bool high_contrast);

// What enforcement needs to know of the derivation it runs in.
struct ContrastContext {
  const std::map<ColorRole, int>* overridden = nullptr;  // role -> winning override layer
  SurfaceAnchor surface_anchor;
  const std::map<ColorRole, SurfaceAnchor>* base_anchors = nullptr;  // keyed by base role
  const ColorTokens* derived = nullptr;
  Variant variant = Variant::Light;
  bool high_contrast = false;
  Rgba8 neutral_seed = 0;
};

// Runs the rules over the palette, repairing foregrounds, moving derived backdrops or limiting
// text on solid colours to white or black.
void enforce_contrast(ColorTokens& palette, const ContrastContext& context);

}  // namespace tessaphon::theme
