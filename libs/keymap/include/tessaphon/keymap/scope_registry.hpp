#pragma once
// The scopes a command board declares, and how two scopes relate.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaphon::keymap {

struct ScopeRegistry {
  // Declared by name only.
  std::vector<std::string> plain_scopes;
  // Scopes whose activity the board tracks each pass.
  std::vector<std::string> tracked_scopes;
  // Scopes that can be in effect together, in either order.
  std::vector<std::pair<std::string, std::string>> scope_pairs;
  // Scopes with no declared relation count as possibly in effect together.
  bool assume_overlap = false;
  friend bool operator==(const ScopeRegistry&, const ScopeRegistry&) = default;
};

enum class ScopeRelation : std::uint8_t { Shadowed = 0, Shared = 1, Unrelated = 2 };

ScopeRegistry scope_registry_add_plain(ScopeRegistry registry, std::string_view name);
ScopeRegistry scope_registry_add_tracked(ScopeRegistry registry, std::string_view name);
bool scope_is_tracked(const ScopeRegistry& registry, std::string_view name);
bool scope_is_known(const ScopeRegistry& registry, std::string_view name);
bool scopes_paired(const ScopeRegistry& registry, std::string_view a, std::string_view b);
// Not symmetric: a tracked `a` against an untracked `b` is not the same as the reverse.
ScopeRelation scope_relation(const ScopeRegistry& registry, std::string_view a, std::string_view b);

}  // namespace tessaphon::keymap
