#include <cmath>

#include "tessaphon/theme/resolve.hpp"

namespace tessaphon::theme {
namespace {

struct Fallback {
  std::string_view key;
  std::string_view fallback;
};

// One override can move a family of related sizes.
constexpr Fallback kFallbacks[] = {
    {"size.button", "size.control.md"},
    {"size.row.menu", "size.control.md"},
    {"size.dialog.button_height", "size.button"},
    {"space.pad.dialog", "space.pad.regular"},
    {"size.page.button", "size.button"},
    {"size.page.gap.title", "space.gap.tight"},
    {"size.page.gap.lead", "space.gap.section"},
    {"size.page.gap.actions", "space.gap.stack"},
    {"size.page.gap.section", "space.gap.section"},
    {"size.page.gap.heading", "space.gap.stack"},
    {"size.page.gap.link", "space.gap.stack"},
};

constexpr std::string_view kBasePrefix = "base.";

}  // namespace

SizeOverrideMap merge_size_overrides(const TokenConfig& config, bool comfortable) {
  SizeOverrideMap merged = config.overrides;
  for (const auto& [key, value] :
       comfortable ? config.comfortable_overrides : config.compact_overrides) {
    merged.insert_or_assign(key, value);
  }
  return merged;
}

std::optional<float> size_override_lookup(const SizeOverrideMap& merged, std::string_view key) {
  while (true) {
    if (const auto found = merged.find(key); found != merged.end()) return found->second;
    const Fallback* next = nullptr;
    for (const Fallback& entry : kFallbacks) {
      if (entry.key == key) next = &entry;
    }
    if (!next) return std::nullopt;
    key = next->fallback;
  }
}

void apply_size_overrides(const TokenConfig& config, bool comfortable, SizeBase& base) {
  const SizeOverrideMap merged = merge_size_overrides(config, comfortable);
  if (merged.empty()) return;
  for (const SizeKey& key : size_key_list(base)) {
    if (key.kind != SizeValueKind::Number && key.kind != SizeValueKind::Length) continue;
    if (!key.key.starts_with(kBasePrefix)) continue;
    if (const auto value = size_override_lookup(merged, key.key.substr(kBasePrefix.size()))) {
      *key.number = *value;
    }
  }
}

std::array<TypeStyle, 9> scale_typography(const std::array<TypeStyle, 9>& roles, float factor,
                                          float step) {
  std::array<TypeStyle, 9> scaled = roles;
  for (TypeStyle& role : scaled) {
    role.size = std::round(role.size * factor / step) * step;
    role.line_height = std::round(role.line_height * factor / step) * step;
  }
  return scaled;
}

}  // namespace tessaphon::theme
