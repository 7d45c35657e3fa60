#include "tessaphon/keymap/scope_registry.hpp"

#include <algorithm>

#include "tessaphon/keymap/shortcut.hpp"

namespace tessaphon::keymap {

namespace {

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

ScopeRegistry add_once(ScopeRegistry registry, std::vector<std::string> ScopeRegistry::*list,
                       std::string_view name) {
  auto& names = registry.*list;
  if (!listed(names, name)) names.emplace_back(name);
  return registry;
}

}  // namespace

ScopeRegistry scope_registry_add_plain(ScopeRegistry registry, std::string_view name) {
  return add_once(std::move(registry), &ScopeRegistry::plain_scopes, name);
}

ScopeRegistry scope_registry_add_tracked(ScopeRegistry registry, std::string_view name) {
  return add_once(std::move(registry), &ScopeRegistry::tracked_scopes, name);
}

bool scope_is_tracked(const ScopeRegistry& registry, std::string_view name) {
  return listed(registry.tracked_scopes, name);
}

bool scope_is_known(const ScopeRegistry& registry, std::string_view name) {
  if (name == kApplicationScope || listed(registry.plain_scopes, name) ||
      listed(registry.tracked_scopes, name)) {
    return true;
  }
  return std::ranges::any_of(registry.scope_pairs, [&](const auto& pair) {
    return pair.first == name || pair.second == name;
  });
}

bool scopes_paired(const ScopeRegistry& registry, std::string_view a, std::string_view b) {
  return std::ranges::any_of(registry.scope_pairs, [&](const auto& pair) {
    return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
  });
}

ScopeRelation scope_relation(const ScopeRegistry& registry, std::string_view a,
                             std::string_view b) {
  if (a == b) return ScopeRelation::Shared;
  if (a == kApplicationScope || b == kApplicationScope) return ScopeRelation::Shadowed;
  if (scope_is_tracked(registry, b)) {
    return scope_is_tracked(registry, a) ? ScopeRelation::Shared : ScopeRelation::Shadowed;
  }
  if (scopes_paired(registry, a, b)) return ScopeRelation::Shared;
  return ScopeRelation::Unrelated;
}

}  // namespace tessaphon::keymap
