#include "tessaphon/keymap/conflicts.hpp"

#include <algorithm>

#include "tessaphon/keymap/binding_lookup.hpp"

namespace tessaphon::keymap {

namespace {

std::optional<std::string> unless_own(const std::string& scope, const CommandEntry& entry) {
  if (scope == entry.scope) return std::nullopt;
  return scope;
}

bool is_default(const Keymap& keymap, std::uint32_t command, const Binding& binding) {
  const auto& list = keymap.defaults[command];
  return std::ranges::find(list, binding) != list.end();
}

bool tie_as_group(const Keymap& keymap, const CommandGroup& a, const CommandGroup& b) {
  return a.grouped && b.grouped && (keymap.group_ties || a.text == b.text);
}

}  // namespace

std::vector<ShortcutConflict> keymap_conflicts(const Keymap& keymap, const CommandRef& command) {
  std::vector<ShortcutConflict> conflicts;
  const auto index = keymap_binding_for(keymap, command);
  if (!index || keymap.chord_index.empty()) return conflicts;
  const std::uint32_t i = *index;
  const CommandEntry& entry = keymap.commands[i];
  const ScopeRegistry& registry = keymap.scope_registry;

  for (const Binding& mine : keymap.bindings[i]) {
    if (mine.shortcut.kind == ShortcutKind::Hold && !keymap.hold_enabled) continue;
    const Shortcut folded = fold_shortcut(mine.shortcut, keymap.platform);
    const auto found = keymap.chord_index.find(folded);
    if (found == keymap.chord_index.end()) continue;
    for (const BindingSlot& slot : found->second) {
      const std::uint32_t j = slot.command;
      if (j == i || j >= keymap.bindings.size()) continue;
      if (slot.position >= keymap.bindings[j].size()) continue;
      const CommandEntry& other = keymap.commands[j];
      if (tie_as_group(keymap, entry.group, other.group)) continue;
      const Binding& theirs = keymap.bindings[j][slot.position];
      const ScopeRelation relation = scope_relation(registry, mine.scope, theirs.scope);
      if (relation == ScopeRelation::Unrelated &&
          (scope_is_tracked(registry, mine.scope) || !registry.assume_overlap)) {
        continue;
      }
      conflicts.push_back({
          .command = entry.command,
          .scope = unless_own(mine.scope, entry),
          .shortcut = mine.shortcut,
          .other_command = other.command,
          .other_scope = unless_own(theirs.scope, other),
          .other_shortcut = theirs.shortcut,
          .folded = folded,
          .scopes_apart = relation != ScopeRelation::Shared,
          .both_default = is_default(keymap, i, mine) && is_default(keymap, j, theirs),
      });
    }
  }
  return conflicts;
}

std::vector<OverrideNote> keymap_report(const Keymap& keymap) {
  std::vector<OverrideNote> notes = keymap.overrides.override_notes;
  for (const auto& [key, texts] : keymap.overrides.override_map) {
    const auto command = keymap_binding_for_text(keymap, key);
    if (!command) {
      notes.emplace_back(UnknownCommandNote{key});
      continue;
    }
    const auto& applied = keymap.override_keys[*command];
    if (!applied || *applied != key) {
      notes.emplace_back(NotAppliedNote{key});
      continue;
    }
    const CommandEntry& entry = keymap.commands[*command];
    for (const auto& text : texts) {
      const auto parsed = parse_shortcut(text);
      if (!parsed) {
        notes.emplace_back(BadTextNote{parsed.error(), key, text});
        continue;
      }
      if (!keymap.reserved.empty() &&
          chord_is_reserved(keymap.reserved, parsed->shortcut.chord, keymap.platform)) {
        notes.emplace_back(ReservedChordNote{key, text});
        continue;
      }
      const std::string_view scope =
          parsed->scope ? parsed->scope->text() : std::string_view(entry.scope);
      if (scope != entry.scope && scope != kApplicationScope &&
          !scope_is_known(keymap.scope_registry, scope) && !keymap.known_scopes.contains(scope)) {
        notes.emplace_back(UnknownScopeNote{key, text});
      }
    }
  }
  return notes;
}

}  // namespace tessaphon::keymap
