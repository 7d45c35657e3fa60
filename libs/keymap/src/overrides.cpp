#include "tessaphon/keymap/overrides.hpp"

#include <algorithm>
#include <unordered_set>

#include "tessaphon/keymap/binding_lookup.hpp"

namespace tessaphon::keymap {

namespace {

// A held key must type something: letters, digits and punctuation other than the backtick,
// alone or with Shift.
bool hold_allowed(const Chord& chord) {
  if (chord.cmd || chord.ctrl || chord.alt) return false;
  return !is_named_key(chord.key) && chord.key != Key::Backtick;
}

bool scope_accepted(const Keymap& keymap, const CommandEntry& entry, std::string_view scope) {
  return scope == entry.scope || scope == kApplicationScope ||
         scope_is_known(keymap.scope_registry, scope) || keymap.known_scopes.contains(scope);
}

// The binding a text makes for the command, or none when a rule refuses it.
std::optional<Binding> usable_binding(const Keymap& keymap, const CommandEntry& entry,
                                      std::string_view text) {
  const auto parsed = parse_shortcut(text);
  if (!parsed) return std::nullopt;
  const Shortcut& shortcut = parsed->shortcut;
  if (shortcut.kind == ShortcutKind::Hold && !hold_allowed(shortcut.chord)) return std::nullopt;
  if (chord_is_reserved(keymap.reserved, shortcut.chord, keymap.platform)) return std::nullopt;
  std::string scope = parsed->scope ? std::string(parsed->scope->text()) : entry.scope;
  if (!scope_accepted(keymap, entry, scope)) return std::nullopt;
  return Binding{shortcut, std::move(scope)};
}

}  // namespace

std::vector<Chord> parse_reserved_chords(std::span<const std::string_view> texts) {
  std::vector<Chord> chords;
  for (const auto text : texts) {
    if (auto chord = parse_chord(text)) chords.push_back(*chord);
  }
  return chords;
}

void keymap_finish(Keymap& keymap, std::vector<Chord> reserved) {
  keymap.reserved = std::move(reserved);
  for (auto& list : keymap.defaults) {
    std::erase_if(list, [&](const Binding& b) {
      return chord_is_reserved(keymap.reserved, b.shortcut.chord, keymap.platform);
    });
  }
  keymap_apply_overrides(keymap);
}

void keymap_apply_overrides(Keymap& keymap) {
  for (auto& key : keymap.override_keys) key.reset();
  keymap.bindings = keymap.defaults;

  // Entries under an exact binding key go first, so they beat other spellings of the same
  // reference; otherwise the map's byte order stands.
  using Entry = const std::pair<const std::string, std::vector<std::string>>*;
  std::vector<Entry> entries;
  entries.reserve(keymap.overrides.override_map.size());
  for (const auto& entry : keymap.overrides.override_map) entries.push_back(&entry);
  std::ranges::stable_sort(entries, [&](Entry a, Entry b) {
    return keymap.key_index.contains(a->first) && !keymap.key_index.contains(b->first);
  });

  struct Result {
    std::string key;
    std::vector<Binding> list;
    std::uint32_t command;
  };
  std::vector<Result> results;
  std::unordered_set<std::uint32_t> handled;
  keymap.noncanonical_overrides = false;
  for (const Entry entry : entries) {
    const auto& [key, texts] = *entry;
    const auto command = keymap_binding_for_text(keymap, key);
    if (!command) continue;
    if (!keymap.key_index.contains(key)) keymap.noncanonical_overrides = true;
    if (!handled.insert(*command).second) continue;

    const CommandEntry& owner = keymap.commands[*command];
    std::vector<Binding> list;
    bool any_usable = false;
    for (const auto& text : texts) {
      auto binding = usable_binding(keymap, owner, text);
      if (!binding) continue;
      any_usable = true;
      if (list.size() >= kMaxBindingsPerCommand) continue;
      if (std::ranges::find(list, *binding) == list.end()) list.push_back(std::move(*binding));
    }
    // Only unusable texts leave the defaults in force; no texts at all unbind the command.
    if (!texts.empty() && !any_usable) list = keymap.defaults[*command];
    results.push_back({key, std::move(list), *command});
  }
  for (auto& result : results) {
    keymap.override_keys[result.command] = std::move(result.key);
    keymap.bindings[result.command] = std::move(result.list);
  }
  keymap_reindex(keymap);
}

void keymap_set_overrides(Keymap& keymap, KeymapOverrides overrides) {
  keymap.overrides = std::move(overrides);
  keymap_apply_overrides(keymap);
}

}  // namespace tessaphon::keymap
