#include "tessaphon/theme/accent.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "tessaphon/theme/recipe.hpp"

namespace tessaphon::theme {
namespace {

std::vector<VariantPair*> all_layers(DesignTheme& theme) {
  std::vector<VariantPair*> layers{&theme.overrides, &theme.high_contrast};
  for (auto& [id, row] : theme.apps) {
    layers.push_back(&row.overrides);
    layers.push_back(&row.high_contrast);
  }
  return layers;
}

}  // namespace

bool depends_on_accent(ColorRole role, Variant variant) {
  const RoleRecipe recipe = role_recipe(role, variant);
  switch (recipe.kind) {
    case RecipeKind::Accent:
    case RecipeKind::AccentMix:
      return true;
    case RecipeKind::AlphaOf:
    case RecipeKind::SameAs:
    case RecipeKind::Strong:
    case RecipeKind::StrongState:
      return depends_on_accent(recipe.role, variant);
    case RecipeKind::BestText:
      return std::ranges::any_of(recipe.over,
                                 [variant](ColorRole r) { return depends_on_accent(r, variant); });
    default:
      return false;
  }
}

DesignTheme with_accent(const DesignTheme& theme, Rgba8 accent) {
  DesignTheme copy = theme;
  copy.seeds.accent = accent;
  const std::vector<VariantPair*> layers = all_layers(copy);
  for (const Variant variant : {Variant::Light, Variant::Dark}) {
    std::set<ColorRole> accent_roles;
    for (std::size_t index = 0; index < kColorRoleCount; ++index) {
      if (depends_on_accent(role_at(index), variant)) accent_roles.insert(role_at(index));
    }
    // A role that takes its colour by reference from an accent role follows the accent too.
    bool grew = true;
    while (grew) {
      grew = false;
      for (const VariantPair* layer : layers) {
        for (const auto& [role, target] : of_variant(*layer, variant).references) {
          if (accent_roles.contains(target) && !accent_roles.contains(role)) {
            accent_roles.insert(role);
            grew = true;
          }
        }
      }
    }
    for (VariantPair* layer : layers) {
      VariantOverrides& map = of_variant(*layer, variant);
      std::erase_if(map.colours,
                    [&](const auto& entry) { return accent_roles.contains(entry.first); });
      std::erase_if(map.references,
                    [&](const auto& entry) { return accent_roles.contains(entry.first); });
    }
  }
  return copy;
}

}  // namespace tessaphon::theme
