#include "tessaphon/keymap/binding_lookup.hpp"

namespace tessaphon::keymap {

namespace {

std::optional<std::uint32_t> find_key(const Keymap& keymap, std::string_view key) {
  if (keymap.key_index.empty()) return std::nullopt;
  const auto found = keymap.key_index.find(key);
  if (found == keymap.key_index.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::optional<std::uint32_t> keymap_binding_for(const Keymap& keymap, const CommandRef& command) {
  if (keymap.key_index.empty()) return std::nullopt;
  return find_key(keymap, make_binding_key(command).text());
}

std::optional<std::uint32_t> keymap_binding_for_text(const Keymap& keymap, std::string_view key) {
  // Canonical keys cost one lookup; only other spellings are parsed.
  if (const auto exact = find_key(keymap, key)) return exact;
  const auto parsed = parse_command_ref(key);
  if (!parsed) return std::nullopt;
  return find_key(keymap, make_binding_key(*parsed).text());
}

std::vector<DisplayShortcut> keymap_shortcuts_for(const Keymap& keymap, const CommandRef& command) {
  std::vector<DisplayShortcut> shown;
  const auto index = keymap_binding_for(keymap, command);
  if (!index) return shown;
  const std::string& own = keymap.commands[*index].scope;
  for (const Binding& binding : keymap.bindings[*index]) {
    if (binding.shortcut.kind == ShortcutKind::Hold && !keymap.hold_enabled) continue;
    shown.push_back(
        {binding.scope == own ? std::nullopt : std::optional(binding.scope), binding.shortcut});
  }
  return shown;
}

std::optional<Chord> keymap_primary_chord_for(const Keymap& keymap, const CommandRef& command) {
  const auto index = keymap_binding_for(keymap, command);
  if (!index) return std::nullopt;
  return keymap.primary_chords[*index];
}

}  // namespace tessaphon::keymap
