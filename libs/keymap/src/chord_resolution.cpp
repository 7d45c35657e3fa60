#include "tessaphon/keymap/chord_resolution.hpp"

#include <algorithm>
#include <array>

#include "command_selection.hpp"

namespace tessaphon::keymap {

namespace {

constexpr Chord chord_of(bool cmd, bool ctrl, bool alt, bool shift, Key key) {
  return Chord{cmd, ctrl, alt, shift, key};
}
constexpr Chord cmd_(Key k) {
  return chord_of(true, false, false, false, k);
}
constexpr Chord cmd_shift(Key k) {
  return chord_of(true, false, false, true, k);
}
constexpr Chord alt_(Key k) {
  return chord_of(false, false, true, false, k);
}
constexpr Chord alt_shift(Key k) {
  return chord_of(false, false, true, true, k);
}
constexpr Chord ctrl_(Key k) {
  return chord_of(false, true, false, false, k);
}

constexpr std::array<Chord, 32> kMacTextEditing = {
    cmd_(Key::Z),         cmd_shift(Key::Z),     cmd_(Key::A),         cmd_(Key::C),
    cmd_(Key::X),         cmd_(Key::V),          alt_(Key::Left),      alt_(Key::Right),
    alt_shift(Key::Left), alt_shift(Key::Right), alt_(Key::Backspace), alt_(Key::Delete),
    cmd_(Key::Left),      cmd_(Key::Right),      cmd_shift(Key::Left), cmd_shift(Key::Right),
    cmd_(Key::Backspace), cmd_(Key::Delete),     cmd_(Key::Up),        cmd_(Key::Down),
    cmd_shift(Key::Up),   cmd_shift(Key::Down),  ctrl_(Key::A),        ctrl_(Key::E),
    ctrl_(Key::B),        ctrl_(Key::F),         ctrl_(Key::P),        ctrl_(Key::N),
    ctrl_(Key::H),        ctrl_(Key::K),         ctrl_(Key::U),        ctrl_(Key::W),
};

// Cmd here is the folded Cmd-or-Ctrl modifier.
constexpr std::array<Chord, 22> kPcTextEditing = {
    cmd_(Key::Z),         cmd_(Key::Y),         cmd_shift(Key::Z),    cmd_(Key::A),
    cmd_(Key::C),         cmd_(Key::X),         cmd_(Key::V),         cmd_(Key::Insert),
    cmd_(Key::Left),      cmd_(Key::Right),     cmd_shift(Key::Left), cmd_shift(Key::Right),
    cmd_(Key::Backspace), cmd_(Key::Delete),    cmd_(Key::Home),      cmd_(Key::End),
    cmd_shift(Key::Home), cmd_shift(Key::End),  cmd_(Key::Up),        cmd_(Key::Down),
    cmd_shift(Key::Up),   cmd_shift(Key::Down),
};

bool listed(std::span<const std::string> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

bool always_available(const CommandRef&, ScopeLevel) {
  return true;
}

}  // namespace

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

bool is_text_editing_chord(const Chord& chord, KeyPlatform platform) {
  if (platform == KeyPlatform::Mac)
    return std::ranges::find(kMacTextEditing, chord) != kMacTextEditing.end();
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
  const CommandSelection selection =
      select_commands(keymap, folded, context, outer_scopes, available);
  if (selection.kept.empty()) return NoMatch{};
  if (!selection.kept.tied()) return SingleMatch{selection.kept.first()};
  MultipleMatch multiple;
  for (std::size_t i = 0; i < selection.kept.size(); ++i) {
    multiple.commands.push_back(selection.kept[i]);
  }
  return multiple;
}

std::vector<CommandRef> resolve_chord(const Keymap& keymap, const Chord& chord, ShortcutKind kind,
                                      const ScopeContext& context,
                                      std::span<const std::string> outer_scopes,
                                      const AvailabilityTest& available) {
  const Shortcut folded{fold_chord(chord, keymap.platform), kind};
  const CommandSelection selection =
      select_commands(keymap, folded, context, outer_scopes, available);
  std::vector<CommandRef> commands;
  const std::size_t count = selection.kept.tied()    ? selection.kept.size()
                            : selection.kept.empty() ? 0
                                                     : 1;
  commands.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    commands.push_back(keymap.commands[selection.kept[i]].command);
  }
  return commands;
}

std::optional<CommandRef> resolve_hold_chord(const Keymap& keymap, const Chord& chord,
                                             const ScopeContext& context) {
  const Shortcut folded{fold_chord(chord, keymap.platform), ShortcutKind::Hold};
  const CommandSelection selection = select_commands(keymap, folded, context, {}, always_available);
  if (selection.kept.empty()) return std::nullopt;
  return keymap.commands[selection.kept.first()].command;
}

ScopeContext own_scope_context(const Keymap& keymap, const std::string& scope) {
  ScopeContext context;
  if (scope != kApplicationScope) {
    if (scope_is_tracked(keymap.scope_registry, scope)) {
      context.active_scopes = std::span<const std::string>(&scope, 1);
    } else {
      context.focused_scope = scope;
    }
  }
  return context;
}

bool chord_reaches_command(const Keymap& keymap, std::uint32_t command, const Binding& binding) {
  const Shortcut folded{fold_chord(binding.shortcut.chord, keymap.platform), ShortcutKind::Press};
  return select_commands(keymap, folded, own_scope_context(keymap, binding.scope), {},
                         always_available)
      .reaches(command);
}

namespace {

// Finds the primary chord of one command with `reaches` deciding each binding.
template <typename Reaches>
std::optional<Chord> first_reaching_press(const Keymap& keymap, std::uint32_t command,
                                          Reaches&& reaches) {
  if (command >= keymap.bindings.size()) return std::nullopt;
  const std::string& own = keymap.commands[command].scope;
  const auto& list = keymap.bindings[command];
  // Bindings in the command's own scope are tried first, then the others, each in list order.
  for (const bool own_scope : {true, false}) {
    for (std::uint32_t position = 0; position < list.size(); ++position) {
      const Binding& binding = list[position];
      if (binding.shortcut.kind != ShortcutKind::Press || (binding.scope == own) != own_scope) {
        continue;
      }
      if (reaches(binding, position)) return binding.shortcut.chord;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Chord> primary_chord_for(const Keymap& keymap, std::uint32_t command) {
  return first_reaching_press(keymap, command, [&](const Binding& binding, std::uint32_t) {
    return chord_reaches_command(keymap, command, binding);
  });
}

std::vector<std::optional<Chord>> all_primary_chords(const Keymap& keymap,
                                                     const BindingScopeNumbers& scopes) {
  // Whether a press binding reaches its command depends only on its folded shortcut, which is
  // its key in the chord index, and on its scope; so each set of the index is looked up once
  // per distinct scope in it, and the answer noted for every binding of the set.
  std::vector<char> reaches(scopes.numbers.size(), 0);
  std::vector<std::uint32_t> seen_in(keymap.slot_scopes.size(), 0);
  std::vector<std::uint32_t> selection_of(keymap.slot_scopes.size(), 0);
  std::vector<CommandSelection> selections;
  std::uint32_t round = 0;
  for (const auto& [shortcut, slots] : keymap.chord_index) {
    if (shortcut.kind != ShortcutKind::Press) continue;
    ++round;
    selections.clear();
    for (const BindingSlot& slot : slots) {
      if (slot.scope >= keymap.slot_scopes.size()) continue;
      if (seen_in[slot.scope] != round) {
        seen_in[slot.scope] = round;
        selection_of[slot.scope] = static_cast<std::uint32_t>(selections.size());
        selections.push_back(select_commands(
            keymap, shortcut, own_scope_context(keymap, keymap.slot_scopes[slot.scope]), {},
            always_available));
      }
      reaches[scopes.offsets[slot.command] + slot.position] =
          selections[selection_of[slot.scope]].reaches(slot.command) ? 1 : 0;
    }
  }
  std::vector<std::optional<Chord>> primary;
  primary.reserve(keymap.commands.size());
  for (std::uint32_t command = 0; command < keymap.commands.size(); ++command) {
    primary.push_back(first_reaching_press(keymap, command, [&](const Binding&, std::uint32_t at) {
      return reaches[scopes.offsets[command] + at] != 0;
    }));
  }
  return primary;
}

}  // namespace tessaphon::keymap
