#include <algorithm>
#include <map>

#include "tessaphon/theme/format.hpp"
#include "tessaphon/theme/resolve.hpp"

namespace tessaphon::theme {
namespace {

using K = ThemeProblemKind;

struct Layer {
  const VariantPair* pair = nullptr;
  std::vector<std::string> prefix;
};

struct Entry {
  bool reference = false;
  ColorRole target = ColorRole::None;
  std::vector<std::string> path;
};

using SortedNames = std::vector<std::string>;

SortedNames sorted_names(std::vector<std::string> names) {
  std::ranges::sort(names);
  return names;
}

void find_cycles(const std::vector<Layer>& stack, Variant mode, std::vector<SortedNames>& seen,
                 ProblemCollector& problems) {
  const std::string mode_name = mode == Variant::Light ? "light" : "dark";
  std::map<ColorRole, Entry> effective;
  for (const Layer& layer : stack) {
    const VariantOverrides& map = of_variant(*layer.pair, mode);
    for (const auto& [role, colour] : map.colours) effective[role] = Entry{};
    for (const auto& [role, target] : map.references) {
      std::vector<std::string> path = layer.prefix;
      path.push_back(mode_name);
      path.emplace_back(color_role_name(role));
      effective[role] = Entry{true, target, std::move(path)};
    }
  }
  for (const auto& [start, start_entry] : effective) {
    if (!start_entry.reference) continue;
    std::vector<ColorRole> chain{start};
    ColorRole current = start;
    while (true) {
      const auto found = effective.find(current);
      if (found == effective.end() || !found->second.reference) break;
      const ColorRole next = found->second.target;
      if (next == start) {
        std::vector<std::string> names;
        for (const ColorRole role : chain) names.emplace_back(color_role_name(role));
        SortedNames key = sorted_names(names);
        if (std::ranges::find(seen, key) == seen.end()) {
          seen.push_back(std::move(key));
          names.emplace_back(color_role_name(start));
          ProblemDetail detail = problem(K::ReferenceCycle);
          detail.names = std::move(names);
          problems.record_at(start_entry.path, std::move(detail));
        }
        break;
      }
      if (std::ranges::find(chain, next) != chain.end()) break;
      chain.push_back(next);
      current = next;
    }
  }
}

bool has_references(const VariantPair& pair) {
  return !pair.light.references.empty() || !pair.dark.references.empty();
}

std::vector<std::string> layer_prefix(std::uint8_t layer, std::optional<std::string_view> app) {
  switch (layer) {
    case 1:
      if (app) return {"apps", std::string(*app)};
      return {};
    case 2:
      return {"high_contrast"};
    case 3:
      if (app) return {"apps", std::string(*app), "high_contrast"};
      return {};
    default:
      return {};
  }
}

}  // namespace

std::vector<ThemeProblem> validate_theme(const DesignTheme& theme) {
  ProblemCollector problems;
  const Layer own{&theme.overrides, {}};
  const Layer contrast{&theme.high_contrast, {"high_contrast"}};
  std::vector<std::vector<Layer>> stacks{{own}, {own, contrast}};
  for (const auto& [id, row] : theme.apps) {
    const Layer row_layer{&row.overrides, {"apps", std::string(id.text())}};
    const Layer row_contrast{&row.high_contrast, {"apps", std::string(id.text()), "high_contrast"}};
    stacks.push_back({own, row_layer});
    stacks.push_back({own, row_layer, contrast, row_contrast});
  }
  std::vector<SortedNames> seen_cycles;
  for (const auto& stack : stacks) {
    for (const Variant mode : {Variant::Light, Variant::Dark})
      find_cycles(stack, mode, seen_cycles, problems);
  }
  if (problems.count() > 0) return problems.take();

  bool any_reference = has_references(theme.overrides) || has_references(theme.high_contrast);
  for (const auto& [id, row] : theme.apps) {
    any_reference =
        any_reference || has_references(row.overrides) || has_references(row.high_contrast);
  }
  if (!any_reference) return {};

  std::vector<std::optional<std::string_view>> scopes{std::nullopt};
  for (const auto& [id, row] : theme.apps) scopes.emplace_back(id.text());
  std::vector<Variant> modes;
  if (theme.variants != ThemeVariants::Dark) modes.push_back(Variant::Light);
  if (theme.variants != ThemeVariants::Light) modes.push_back(Variant::Dark);
  std::vector<SortedNames> seen_settles;
  for (const auto& scope : scopes) {
    for (const Variant mode : modes) {
      for (const bool high : {false, true}) {
        const ResolveKey key = make_resolve_key(mode, high, false, false, 1);
        const auto changes = unsettled_references(theme, key, scope);
        if (changes.empty()) continue;
        std::vector<std::string> names;
        for (const ReferenceChange& change : changes)
          names.emplace_back(color_role_name(change.role));
        SortedNames sorted = sorted_names(names);
        if (std::ranges::find(seen_settles, sorted) != seen_settles.end()) continue;
        seen_settles.push_back(sorted);
        std::vector<std::string> path = layer_prefix(changes.front().layer, scope);
        path.emplace_back(mode == Variant::Light ? "light" : "dark");
        path.emplace_back(color_role_name(changes.front().role));
        ProblemDetail detail = problem(K::NeverSettles);
        detail.names = std::move(sorted);
        problems.record_at(std::move(path), std::move(detail));
      }
    }
  }
  return problems.take();
}

}  // namespace tessaphon::theme
