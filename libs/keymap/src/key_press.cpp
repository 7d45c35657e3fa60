#include "tessaphon/keymap/key_press.hpp"

#include "tessaphon/keymap/binding_lookup.hpp"

namespace tessaphon::keymap {

namespace {

// Whether the Alt fallback may try `chord` while a text field takes text.
bool alt_fallback_allowed(const Keymap& keymap, const Chord& chord) {
  if (is_text_editing_chord(fold_chord(chord, keymap.platform), keymap.platform)) return false;
  switch (keymap.text_entry_policy) {
    case 0:
      return true;
    case 1:
      return chord.cmd || chord.ctrl || is_function_key(chord.key);
    default:
      return false;
  }
}

}  // namespace

std::optional<KeyCandidates> key_event_candidates(const KeyboardLayout& layout, bool strict_delete,
                                                  const KeyEvent& event) {
  KeyCandidates candidates{event_chords(layout, event), {}};
  if (candidates.chords.empty()) return std::nullopt;
  candidates.primary = candidates.chords.front();
  const Chord& primary = candidates.primary;

  // Shift held on a punctuation key whose character did not need it: try the chord with Shift
  // first.
  if (is_punctuation_key(primary.key) && !primary.shift && event.shift) {
    const Chord shifted{event.cmd, event.ctrl, event.alt, true, primary.key};
    candidates.chords.erase_all(shifted);
    candidates.chords.insert_front(shifted);
  }
  if (!strict_delete) {
    const std::size_t count = candidates.chords.size();
    for (std::size_t i = 0; i < count; ++i) {
      Chord other = candidates.chords[i];
      if (other.key != Key::Backspace && other.key != Key::Delete) continue;
      other.key = other.key == Key::Backspace ? Key::Delete : Key::Backspace;
      candidates.chords.push_back(other);
    }
  }
  return candidates;
}

KeyResolution resolve_candidates(const KeyCandidates& candidates, const ResolveContext& context,
                                 ShortcutKind kind) {
  for (const Chord& chord : candidates.chords) {
    auto commands = resolve_chord(context.keymap, chord, kind, context.scope, context.outer_scopes,
                                  context.available);
    if (commands.empty()) continue;
    KeyResolution result;
    if (commands.size() > 1) {
      result.command = commands.front();
      result.alternatives = std::move(commands);
    } else {
      result.command = std::move(commands.front());
    }
    result.chord = chord;
    result.kind = kind;
    result.exact = chord == candidates.primary;
    return result;
  }
  return {};
}

KeyResolution resolve_press(const KeyCandidates& candidates, const ResolveContext& context) {
  KeyResolution found = resolve_candidates(candidates, context, ShortcutKind::Press);
  if (found.command) return found;

  const Keymap& keymap = context.keymap;
  ScopeContext without_text = context.scope;
  without_text.text_entry = false;
  for (const Chord& chord : candidates.chords) {
    if (!chord.alt) continue;
    if (context.scope.text_entry && !alt_fallback_allowed(keymap, chord)) continue;
    Chord plain = chord;
    plain.alt = false;
    const auto commands = resolve_chord(keymap, plain, ShortcutKind::Press, without_text,
                                        context.outer_scopes, context.available);
    if (commands.size() != 1) continue;
    const auto index = keymap_binding_for(keymap, commands.front());
    if (!index || !keymap.commands[*index].extra_alt) continue;
    KeyResolution result;
    result.command = commands.front();
    result.chord = chord;
    result.kind = ShortcutKind::Press;
    result.exact = chord == candidates.primary;
    result.alt_held = true;
    return result;
  }
  return {};
}

KeyResolution resolve_key_press(LastPress& last, const KeyboardLayout& layout, const Keymap& keymap,
                                const KeyEvent& event, const ScopeContext& scope,
                                std::span<const std::string> outer_scopes, double time,
                                bool tracking, const AvailabilityTest& available) {
  const auto candidates = key_event_candidates(layout, keymap.strict_delete, event);
  if (!candidates) return {};
  const ResolveContext context{keymap, scope, outer_scopes, available};
  if (!tracking) return resolve_press(*candidates, context);

  const bool double_press = last && last->chord == candidates->primary && !last->consumed &&
                            last->focused_scope == scope.focused_scope && last->time <= time &&
                            time - last->time < DOUBLE_PRESS_WINDOW;
  KeyResolution doubled;
  if (double_press) doubled = resolve_candidates(*candidates, context, ShortcutKind::DoublePress);

  if (!last) last.emplace();
  if (scope.focused_scope) {
    last->focused_scope = *scope.focused_scope;
  } else {
    last->focused_scope.reset();
  }
  last->time = time;
  last->chord = candidates->primary;
  last->consumed = doubled.command.has_value();

  if (doubled.command) return doubled;
  return resolve_press(*candidates, context);
}

KeyResolution resolve_key_hold(const Keymap& keymap, const KeyboardLayout& layout,
                               const ScopeContext& scope, const KeyEvent& event) {
  const auto candidates = key_event_candidates(layout, keymap.strict_delete, event);
  if (!candidates) return {};
  for (const Chord& chord : candidates->chords) {
    auto command = resolve_hold_chord(keymap, chord, scope);
    if (!command) continue;
    KeyResolution result;
    result.command = std::move(command);
    result.chord = chord;
    result.kind = ShortcutKind::Hold;
    result.exact = chord == candidates->primary;
    return result;
  }
  return {};
}

}  // namespace tessaphon::keymap
