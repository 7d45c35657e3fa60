#include "tessaphon/theme/derive.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "tessaphon/theme/contrast.hpp"
#include "tessaphon/theme/recipe.hpp"

namespace tessaphon::theme {
namespace {

using R = ColorRole;

// The foregrounds of the contrast rules: enforcement has the last word on their colour.
constexpr ColorRole kContrastForegrounds[] = {
    R::TextNormal,   R::TextMuted,      R::TextFaint,     R::TextOnAccent,  R::TextOnStrong,
    R::TextOnStatus, R::TextOnSelected, R::TextOnInverse, R::LineMark,      R::LineFocus,
    R::AccentSolid,  R::AccentBorder,   R::AccentText,    R::AccentOnSoft,  R::GoodFg,
    R::WarnFg,       R::BadFg,          R::InfoFg,        R::OverlayStroke, R::OverlayHandleStroke,
    R::DataRed,      R::DataGreen,      R::DataBlue,      R::DataCyan,      R::DataMagenta,
    R::DataYellow};

bool is_contrast_foreground(ColorRole role) {
  return std::ranges::find(kContrastForegrounds, role) != std::end(kContrastForegrounds);
}

struct OverrideEntry {
  int layer = 0;
  ColorRole role = R::None;
  Rgba8 colour = 0;
};

const AppOverrides* find_app(const DesignTheme& theme, std::optional<std::string_view> app) {
  if (!app) return nullptr;
  for (const auto& [id, row] : theme.apps) {
    if (id.text() == *app) return &row;
  }
  return nullptr;
}

ThemeSeeds effective_seeds(const DesignTheme& theme, Variant variant) {
  const SeedOverrides& over = theme.seed_overrides[static_cast<std::size_t>(variant)];
  ThemeSeeds seeds = theme.seeds;
  seeds.neutral = over.neutral.value_or(seeds.neutral);
  seeds.accent = over.accent.value_or(seeds.accent);
  seeds.status.good = over.good.value_or(seeds.status.good);
  seeds.status.warn = over.warn.value_or(seeds.status.warn);
  seeds.status.bad = over.bad.value_or(seeds.status.bad);
  seeds.status.info = over.info.value_or(seeds.status.info);
  return seeds;
}

std::vector<OverrideEntry> collect_entries(const DesignTheme& theme, const AppOverrides* row,
                                           Variant variant, bool high_contrast) {
  std::vector<OverrideEntry> entries;
  const auto add = [&](int layer, const VariantPair& pair) {
    for (const auto& [role, colour] : of_variant(pair, variant).colours) {
      entries.push_back({layer, role, colour});
    }
  };
  add(0, theme.overrides);
  if (row) add(1, row->overrides);
  if (high_contrast) {
    add(2, theme.high_contrast);
    if (row) add(3, row->high_contrast);
  }
  return entries;
}

const OverrideEntry* last_entry_for(const std::vector<OverrideEntry>& entries, ColorRole role) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->role == role) return &*it;
  }
  return nullptr;
}

SurfaceAnchor following(Rgba8 colour, int step, Variant variant) {
  const Oklch lch = oklab_to_oklch(srgb_to_oklab(colour));
  return {.follows = true,
          .offset = lch.l - ramp_lightness(variant, step),
          .chroma = lch.c,
          .hue = lch.h,
          .step = step,
          .variant = variant};
}

}  // namespace

void reapply_derived_roles(ColorTokens& palette, const ColorTokens& reference,
                           const std::set<ColorRole>& overridden, Variant variant, bool full) {
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    const ColorRole role = role_at(index);
    if (overridden.contains(role)) continue;
    const RoleRecipe recipe = role_recipe(role, variant);
    bool evaluate = false;
    switch (recipe.kind) {
      case RecipeKind::Edge:
      case RecipeKind::AlphaOf:
        evaluate = true;
        break;
      case RecipeKind::SameAs:
        evaluate = full || !is_contrast_foreground(role);
        break;
      case RecipeKind::Strong:
      case RecipeKind::StrongState:
      case RecipeKind::BestText:
        evaluate = full;
        break;
      default:
        break;
    }
    if (evaluate)
      set_theme_color(palette, role, evaluate_dependent_recipe(recipe, palette, reference));
  }
}

Rgba8 readable_text_over(Rgba8 text, Rgba8 overlay, std::span<const Rgba8> backgrounds,
                         bool high_contrast) {
  const double target = high_contrast ? 4.5 : 3.0;
  if (backgrounds.empty()) return text;
  const auto reads_everywhere = [&](Rgba8 color) {
    return std::ranges::all_of(
        backgrounds, [&](Rgba8 v) { return contrast_ratio(flatten_over(color, v), v) >= target; });
  };
  if (reads_everywhere(overlay) || reads_everywhere(text)) return text;
  Rgba8 result = text;
  for (int round = 0; round < 2; ++round) {
    for (const Rgba8 v : backgrounds) result = ensure_contrast(result, v, target);
  }
  return result;
}

ColorTokens derive_palette(const DesignTheme& theme, std::optional<std::string_view> app,
                           Variant variant, bool high_contrast) {
  const ThemeSeeds seeds = effective_seeds(theme, variant);
  ThemeRamps ramps;
  ramps.neutral = tonal_ramp(seeds.neutral, variant, RampMode::Neutral);
  ramps.accent = tonal_ramp(seeds.accent, variant, RampMode::Chromatic);
  const Rgba8 status_seeds[] = {seeds.status.good, seeds.status.warn, seeds.status.bad,
                                seeds.status.info};
  for (std::size_t tone = 0; tone < 4; ++tone) {
    ramps.status[tone] = tonal_ramp(status_seeds[tone], variant, RampMode::Chromatic);
  }

  ColorTokens palette;
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    const ColorRole role = role_at(index);
    const RoleRecipe recipe = role_recipe(role, variant);
    set_theme_color(palette, role,
                    is_dependent(recipe.kind) ? kOpaqueBlack : evaluate_base_recipe(recipe, ramps));
  }

  const AppOverrides* row = find_app(theme, app);
  const std::vector<OverrideEntry> entries = collect_entries(theme, row, variant, high_contrast);

  // An overridden panel carries every surface along with its lightness, chroma and hue.
  const int panel_step = role_recipe(R::SurfacePanel, variant).step;
  const OverrideEntry* panel_entry = last_entry_for(entries, R::SurfacePanel);
  const Rgba8 derived_panel = theme_color(palette, R::SurfacePanel);
  const Rgba8 panel = panel_entry ? panel_entry->colour : derived_panel;
  SurfaceAnchor surface_anchor{.step = panel_step, .variant = variant};
  if (panel_entry && panel_entry->colour != derived_panel) {
    surface_anchor = following(panel, panel_step, variant);
  }

  // An overridden hover or selection carries its pressed or hovered partner the same way.
  std::map<ColorRole, SurfaceAnchor> base_anchors;
  if (!entries.empty()) {
    for (std::size_t index = 0; index < kColorRoleCount; ++index) {
      const RoleRecipe recipe = role_recipe(role_at(index), variant);
      if (recipe.kind != RecipeKind::Follow) continue;
      const RoleRecipe base = role_recipe(recipe.role, variant);
      if (base.kind != RecipeKind::Surface) continue;
      const OverrideEntry* entry = last_entry_for(entries, recipe.role);
      if (!entry) continue;
      if (anchored_surface(base.step, variant, surface_anchor, seeds.neutral) == entry->colour)
        continue;
      base_anchors[recipe.role] = following(flatten_over(entry->colour, panel), base.step, variant);
    }
  }

  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    const ColorRole role = role_at(index);
    const RoleRecipe recipe = role_recipe(role, variant);
    if (recipe.kind == RecipeKind::Surface) {
      set_theme_color(palette, role,
                      anchored_surface(recipe.step, variant, surface_anchor, seeds.neutral));
    } else if (recipe.kind == RecipeKind::Follow) {
      const auto found = base_anchors.find(recipe.role);
      const SurfaceAnchor& anchor = found != base_anchors.end() ? found->second : surface_anchor;
      set_theme_color(palette, role, anchored_surface(recipe.step, variant, anchor, seeds.neutral));
    }
  }

  const ColorTokens derived = palette;

  std::map<ColorRole, int> overridden;
  std::set<ColorRole> overridden_roles;
  for (const OverrideEntry& entry : entries) {
    set_theme_color(palette, entry.role, entry.colour);
    overridden[entry.role] = entry.layer;
    overridden_roles.insert(entry.role);
  }

  reapply_derived_roles(palette, derived, overridden_roles, variant, true);

  if (high_contrast) {
    set_theme_color(
        palette, R::AccentBorder,
        flatten_over(theme_color(palette, R::AccentBorder), theme_color(palette, R::SurfacePanel)));
  }

  const ContrastContext context{.overridden = &overridden,
                                .surface_anchor = surface_anchor,
                                .base_anchors = &base_anchors,
                                .derived = &derived,
                                .variant = variant,
                                .high_contrast = high_contrast,
                                .neutral_seed = seeds.neutral};
  enforce_contrast(palette, context);

  reapply_derived_roles(palette, derived, overridden_roles, variant, false);

  if (!overridden.contains(R::AccentBorder)) {
    set_theme_color(palette, R::AccentBorder, theme_color(palette, R::AccentSolid));
  }
  return palette;
}

const VariantOverrides& of_variant(const VariantPair& pair, Variant variant) {
  return variant == Variant::Dark ? pair.dark : pair.light;
}

VariantOverrides& of_variant(VariantPair& pair, Variant variant) {
  return variant == Variant::Dark ? pair.dark : pair.light;
}

}  // namespace tessaphon::theme
