#include "tessaphon/keymap/chord_resolution.hpp"

#include <algorithm>
#include <array>

namespace tessaphon::keymap {

namespace {

constexpr Chord chord_of(bool cmd, bool ctrl, bool alt, bool shift, Key key) {
  return Chord{cmd, ctrl, alt, shift, key};
}
constexpr Chord cmd_(Key k) { return chord_of(true, false, false, false, k); }
constexpr Chord cmd_shift(Key k) { return chord_of(true, false, false, true, k); }
constexpr Chord alt_(Key k) { return chord_of(false, false, true, false, k); }
constexpr Chord alt_shift(Key k) { return chord_of(false, false, true, true, k); }
constexpr Chord ctrl_(Key k) { return chord_of(false, true, false, false, k); }

constexpr std::array<Chord, 32> kMacTextEditing = {
    cmd_(Key::Z),          cmd_shift(Key::Z),       cmd_(Key::A),          cmd_(Key::C),
    cmd_(Key::X),          cmd_(Key::V),            alt_(Key::Left),       alt_(Key::Right),
    alt_shift(Key::Left),  alt_shift(Key::Right),   alt_(Key::Backspace),  alt_(Key::Delete),
    cmd_(Key::Left),       cmd_(Key::Right),        cmd_shift(Key::Left),  cmd_shift(Key::Right),
    cmd_(Key::Backspace),  cmd_(Key::Delete),       cmd_(Key::Up),         cmd_(Key::Down),
    cmd_shift(Key::Up),    cmd_shift(Key::Down),    ctrl_(Key::A),         ctrl_(Key::E),
    ctrl_(Key::B),         ctrl_(Key::F),           ctrl_(Key::P),         ctrl_(Key::N),
    ctrl_(Key::H),         ctrl_(Key::K),           ctrl_(Key::U),         ctrl_(Key::W),
};

// Cmd here is the folded Cmd-or-Ctrl modifier.
constexpr std::array<Chord, 22> kPcTextEditing = {
    cmd_(Key::Z),         cmd_(Key::Y),          cmd_shift(Key::Z),    cmd_(Key::A),
    cmd_(Key::C),         cmd_(Key::X),          cmd_(Key::V),         cmd_(Key::Insert),
    cmd_(Key::Left),      cmd_(Key::Right),      cmd_shift(Key::Left), cmd_shift(Key::Right),
    cmd_(Key::Backspace), cmd_(Key::Delete),     cmd_(Key::Home),      cmd_(Key::End),
    cmd_shift(Key::Home), cmd_shift(Key::End),   cmd_(Key::Up),        cmd_(Key::Down),
    cmd_shift(Key::Up),   cmd_shift(Key::Down),
};

bool listed(std::span<const std::string> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// Whether a focused text field lets the chord go to levels other than `Active`.
bool text_entry_allows(const Keymap& keymap, const Chord& chord, bool text_entry) {
  if (!text_entry) return true;
  if (is_text_editing_chord(chord, keymap.platform)) return false;
  switch (keymap.text_entry_policy) {
    case 0:
      return chord.cmd || chord.ctrl || chord.alt || is_function_key(chord.key);
    case 1:
      return chord.cmd || chord.ctrl || is_function_key(chord.key);
    default:
      return false;
  }
}

bool same_group_text(const CommandGroup& a, const CommandGroup& b) {
  return a.text == b.text;
}

bool always_available(const CommandRef&, ScopeLevel) {
  return true;
}

}  // namespace

bool is_text_editing_chord(const Chord& chord, KeyPlatform platform) {
  if (platform == KeyPlatform::Mac) return std::ranges::find(kMacTextEditing, chord) != kMacTextEditing.end();
  return std::ranges::find(kPcTextEditing, chord) != kPcTextEditing.end();
}

std::optional<ScopeLevel> scope_level(const ScopeRegistry& registry, std::string_view scope,
                                      const ScopeContext& context,
                                      std::span<const std::string> outer_scopes) {
  if (scope == kApplicationScope) return ScopeLevel::Global;
  if (scope_is_tracked(registry, scope)) {
    if (listed(context.active_scopes, scope)) return ScopeLevel::Active;
    return std::nullopt;
  }
  if (context.focused_scope) {
    if (scope == *context.focused_scope) return ScopeLevel::Focused;
    if (listed(outer_scopes, scope)) return ScopeLevel::Outer;
    if (scopes_paired(registry, *context.focused_scope, scope)) return ScopeLevel::Paired;
  } else if (listed(outer_scopes, scope)) {
    return ScopeLevel::Outer;
  }
  if (registry.assume_overlap) return ScopeLevel::Assumed;
  return std::nullopt;
}

ChordResolution lookup_chord(const Keymap& keymap, const Shortcut& folded,
                             const ScopeContext& context, std::span<const std::string> outer_scopes,
                             const AvailabilityTest& available) {
  const bool lower_levels_allowed = text_entry_allows(keymap, folded.chord, context.text_entry);
  if (keymap.chord_index.empty()) return NoMatch{};
  const auto found = keymap.chord_index.find(folded);
  if (found == keymap.chord_index.end()) return NoMatch{};

  struct Collected {
    std::uint32_t command;
    ScopeLevel level;
  };
  std::vector<Collected> collected;
  for (const BindingSlot& slot : found->second) {
    if (slot.command >= keymap.bindings.size()) continue;
    const auto& list = keymap.bindings[slot.command];
    if (slot.position >= list.size()) continue;
    const auto level = scope_level(keymap.scope_registry, list[slot.position].scope, context,
                                   outer_scopes);
    if (!level) continue;
    const bool yes = available(keymap.commands[slot.command].command, *level);
    if (!yes || !(*level == ScopeLevel::Active || lower_levels_allowed)) continue;
    if (!collected.empty() && collected.back().command == slot.command) {
      collected.back().level = std::min(collected.back().level, *level);
    } else {
      collected.push_back({slot.command, *level});
    }
  }
  if (collected.empty()) return NoMatch{};

  ScopeLevel best = collected.front().level;
  for (const auto& c : collected) best = std::min(best, c.level);
  std::vector<std::uint32_t> kept;
  for (const auto& c : collected) {
    if (c.level == best) kept.push_back(c.command);
  }
  if (kept.size() == 1) return SingleMatch{kept.front()};

  const CommandGroup& first = keymap.commands[kept.front()].group;
  bool tied = first.grouped;
  for (std::size_t i = 1; tied && i < kept.size(); ++i) {
    const CommandGroup& other = keymap.commands[kept[i]].group;
    tied = other.grouped && (keymap.group_ties || same_group_text(first, other));
  }
  if (tied) return MultipleMatch{std::move(kept)};
  return SingleMatch{kept.front()};
}

std::vector<CommandRef> resolve_chord(const Keymap& keymap, const Chord& chord, ShortcutKind kind,
                                      const ScopeContext& context,
                                      std::span<const std::string> outer_scopes,
                                      const AvailabilityTest& available) {
  const Shortcut folded{fold_chord(chord, keymap.platform), kind};
  const ChordResolution result = lookup_chord(keymap, folded, context, outer_scopes, available);
  std::vector<CommandRef> commands;
  if (const auto* single = std::get_if<SingleMatch>(&result)) {
    commands.push_back(keymap.commands[single->command].command);
  } else if (const auto* multiple = std::get_if<MultipleMatch>(&result)) {
    for (const auto index : multiple->commands) commands.push_back(keymap.commands[index].command);
  }
  return commands;
}

std::optional<CommandRef> resolve_hold_chord(const Keymap& keymap, const Chord& chord,
                                             const ScopeContext& context) {
  const AvailabilityTest always = always_available;
  const Shortcut folded{fold_chord(chord, keymap.platform), ShortcutKind::Hold};
  const ChordResolution result = lookup_chord(keymap, folded, context, {}, always);
  if (const auto* single = std::get_if<SingleMatch>(&result)) {
    return keymap.commands[single->command].command;
  }
  if (const auto* multiple = std::get_if<MultipleMatch>(&result)) {
    return keymap.commands[multiple->commands.front()].command;
  }
  return std::nullopt;
}

bool chord_reaches_command(const Keymap& keymap, std::uint32_t command, const Binding& binding) {
  const AvailabilityTest always = always_available;
  const std::string& scope = binding.scope;
  ScopeContext context;
  if (scope != kApplicationScope) {
    if (scope_is_tracked(keymap.scope_registry, scope)) {
      context.active_scopes = std::span<const std::string>(&scope, 1);
    } else {
      context.focused_scope = scope;
    }
  }
  const Shortcut folded{fold_chord(binding.shortcut.chord, keymap.platform), ShortcutKind::Press};
  const ChordResolution result = lookup_chord(keymap, folded, context, {}, always);
  if (const auto* single = std::get_if<SingleMatch>(&result)) return single->command == command;
  if (const auto* multiple = std::get_if<MultipleMatch>(&result)) {
    return std::ranges::find(multiple->commands, command) != multiple->commands.end();
  }
  return false;
}

std::optional<Chord> primary_chord_for(const Keymap& keymap, std::uint32_t command) {
  if (command >= keymap.bindings.size()) return std::nullopt;
  const std::string& own = keymap.commands[command].scope;
  for (const bool own_scope : {true, false}) {
    for (const Binding& binding : keymap.bindings[command]) {
      if (binding.shortcut.kind != ShortcutKind::Press || (binding.scope == own) != own_scope) {
        continue;
      }
      if (chord_reaches_command(keymap, command, binding)) return binding.shortcut.chord;
    }
  }
  return std::nullopt;
}

}  // namespace tessaphon::keymap
