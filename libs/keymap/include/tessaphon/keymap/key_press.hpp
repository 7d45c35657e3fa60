#pragma once
// One key event to the command it runs: candidate chords, double presses, holds, the Alt
// fallback and Backspace standing in for Delete.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/keymap/chord_resolution.hpp"
#include "tessaphon/keymap/key_event.hpp"

namespace tessaphon::keymap {

// Seconds within which a second press of the same chord is a double press.
inline constexpr double DOUBLE_PRESS_WINDOW = 0.6;

struct KeyCandidates {
  ChordList chords;
  // The key event's first chord, before Shift and Backspace/Delete adjustments.
  Chord primary;
};

struct ResolveContext {
  const Keymap& keymap;
  const ScopeContext& scope;
  std::span<const std::string> outer_scopes;
  const AvailabilityTest& available;
};

// The caller's memory of the previous tracked press; empty before the first one.
struct PressRecord {
  std::optional<std::string> focused_scope;
  double time = 0.0;
  Chord chord;
  bool consumed = false;
};
using LastPress = std::optional<PressRecord>;

struct KeyResolution {
  std::optional<CommandRef> command;
  // Every tied command when the chord resolved to a group, the first being `command`.
  std::vector<CommandRef> alternatives;
  Chord chord;
  ShortcutKind kind = ShortcutKind::Press;
  // The matched chord is the primary one.
  bool exact = false;
  // The match came through the Alt fallback.
  bool alt_held = false;
};

std::optional<KeyCandidates> key_event_candidates(const KeyboardLayout& layout, bool strict_delete,
                                                  const KeyEvent& event);
KeyResolution resolve_candidates(const KeyCandidates& candidates, const ResolveContext& context,
                                 ShortcutKind kind);
KeyResolution resolve_press(const KeyCandidates& candidates, const ResolveContext& context);
// With `tracking` off, `last` is neither read nor changed.
KeyResolution resolve_key_press(LastPress& last, const KeyboardLayout& layout, const Keymap& keymap,
                                const KeyEvent& event, const ScopeContext& scope,
                                std::span<const std::string> outer_scopes, double time,
                                bool tracking, const AvailabilityTest& available);
KeyResolution resolve_key_hold(const Keymap& keymap, const KeyboardLayout& layout,
                               const ScopeContext& scope, const KeyEvent& event);

}  // namespace tessaphon::keymap
