#include "tessaphon/keymap/keymap.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "command_selection.hpp"

namespace tessaphon::keymap {

namespace {

constexpr std::array<std::string_view, 4> kMacReserved = {"Cmd+Tab", "Cmd+Shift+Tab",
                                                          "Cmd+Alt+Escape", "Cmd+`"};
constexpr std::array<std::string_view, 6> kWindowsReserved = {
    "Alt+Tab", "Alt+Shift+Tab", "Alt+F4", "Cmd+Alt+Delete", "Cmd+Escape", "Cmd+Shift+Escape"};
constexpr std::array<std::string_view, 16> kLinuxReserved = {
    "Alt+Tab",    "Alt+Shift+Tab", "Alt+F4",      "Cmd+Alt+Delete", "Cmd+Alt+F1", "Cmd+Alt+F2",
    "Cmd+Alt+F3", "Cmd+Alt+F4",    "Cmd+Alt+F5",  "Cmd+Alt+F6",     "Cmd+Alt+F7", "Cmd+Alt+F8",
    "Cmd+Alt+F9", "Cmd+Alt+F10",   "Cmd+Alt+F11", "Cmd+Alt+F12"};

bool reserved_match(const Chord& reserved, const Chord& chord, KeyPlatform platform) {
  if (chord.alt != reserved.alt || chord.shift != reserved.shift || chord.key != reserved.key) {
    return false;
  }
  if (platform == KeyPlatform::Mac) return chord.cmd == reserved.cmd && chord.ctrl == reserved.ctrl;
  return (chord.cmd || chord.ctrl) == (reserved.cmd || reserved.ctrl);
}

}  // namespace

std::span<const std::string_view> reserved_chord_texts(KeyPlatform platform) {
  switch (platform) {
    case KeyPlatform::Mac:
      return kMacReserved;
    case KeyPlatform::Windows:
      return kWindowsReserved;
    case KeyPlatform::Linux:
      break;
  }
  return kLinuxReserved;
}

Chord fold_chord(Chord chord, KeyPlatform platform) {
  if (platform != KeyPlatform::Mac && chord.ctrl) {
    chord.cmd = true;
    chord.ctrl = false;
  }
  return chord;
}

Shortcut fold_shortcut(Shortcut shortcut, KeyPlatform platform) {
  shortcut.chord = fold_chord(shortcut.chord, platform);
  return shortcut;
}

bool chord_is_reserved(std::span<const Chord> reserved, const Chord& chord, KeyPlatform platform) {
  return std::ranges::any_of(reserved,
                             [&](const Chord& r) { return reserved_match(r, chord, platform); });
}

Keymap keymap_build(std::vector<CommandEntry> entries, ScopeRegistry scope_registry,
                    KeyPlatform platform) {
  Keymap keymap;
  keymap.scope_registry = std::move(scope_registry);
  keymap.platform = platform;
  for (auto& entry : entries) {
    const BindingKey key = make_binding_key(entry.command);
    if (keymap.commands.size() >= kMaxCommands || key.text().size() > kMaxBindingKeyBytes) continue;
    if (keymap.key_index.contains(key.text())) continue;

    std::vector<Binding> list;
    for (const auto& scoped : entry.shortcuts) {
      if (list.size() >= kMaxBindingsPerCommand) break;
      Binding binding{scoped.shortcut,
                      scoped.scope ? std::string(scoped.scope->text()) : entry.scope};
      if (std::ranges::find(list, binding) == list.end()) list.push_back(std::move(binding));
    }
    keymap.known_scopes.insert(entry.scope);
    for (const auto& binding : list) keymap.known_scopes.insert(binding.scope);

    std::string key_text(key.text());
    keymap.key_index.emplace(key_text, static_cast<std::uint32_t>(keymap.commands.size()));
    keymap.command_keys.push_back(std::move(key_text));
    keymap.bindings.push_back(list);
    keymap.defaults.push_back(std::move(list));
    keymap.override_keys.emplace_back();
    keymap.commands.push_back(std::move(entry));
  }
  keymap_reindex(keymap);
  return keymap;
}

void keymap_reindex(Keymap& keymap) {
  // Number the distinct scope texts of all bindings, holds included, so positions line up.
  BindingScopeNumbers scopes;
  scopes.offsets.reserve(keymap.bindings.size());
  std::unordered_map<std::string_view, std::uint32_t> numbering;
  keymap.slot_scopes.clear();
  for (const auto& list : keymap.bindings) {
    scopes.offsets.push_back(static_cast<std::uint32_t>(scopes.numbers.size()));
    for (const Binding& binding : list) {
      const auto [it, added] = numbering.try_emplace(
          binding.scope, static_cast<std::uint32_t>(keymap.slot_scopes.size()));
      if (added) keymap.slot_scopes.push_back(binding.scope);
      scopes.numbers.push_back(it->second);
    }
  }

  // Emptying each set rather than the map keeps the storage of the shortcuts that stay bound;
  // those left without a binding are dropped below, so the index holds bound shortcuts only.
  for (auto& [shortcut, slots] : keymap.chord_index) slots.clear();
  for (std::uint32_t command = 0; command < keymap.bindings.size(); ++command) {
    const auto& list = keymap.bindings[command];
    for (std::uint32_t position = 0; position < list.size(); ++position) {
      const Binding& binding = list[position];
      if (binding.shortcut.kind == ShortcutKind::Hold && !keymap.hold_enabled) continue;
      keymap.chord_index[fold_shortcut(binding.shortcut, keymap.platform)].push_back(
          {command, position, scopes.of(command, position)});
    }
  }
  std::erase_if(keymap.chord_index, [](const auto& item) { return item.second.empty(); });
  keymap.primary_chords = all_primary_chords(keymap, scopes);
  ++keymap.revision;
}

}  // namespace tessaphon::keymap
