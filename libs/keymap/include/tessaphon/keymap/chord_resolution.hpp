#pragma once
// Which command a shortcut runs in a given place: by scope level, the text-entry rules and ties.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessaphon/keymap/keymap.hpp"

namespace tessaphon::keymap {

// A smaller level is a more specific match.
enum class ScopeLevel : std::uint8_t {
  Active = 0,
  Focused = 1,
  Outer = 2,
  Paired = 3,
  Global = 4,
  Assumed = 5,
};

// Where a key press happens; the caller owns what it points to.
struct ScopeContext {
  std::span<const std::string> active_scopes;
  std::optional<std::string_view> focused_scope;
  // A text field takes typed text.
  bool text_entry = false;
};

// Whether a command may run now, at the level it matched.
using AvailabilityTest = std::function<bool(const CommandRef&, ScopeLevel)>;

struct NoMatch {
  friend bool operator==(const NoMatch&, const NoMatch&) = default;
};
struct SingleMatch {
  std::uint32_t command = 0;
  friend bool operator==(const SingleMatch&, const SingleMatch&) = default;
};
struct MultipleMatch {
  // Two or more command indexes, ascending.
  std::vector<std::uint32_t> commands;
  friend bool operator==(const MultipleMatch&, const MultipleMatch&) = default;
};
using ChordResolution = std::variant<NoMatch, SingleMatch, MultipleMatch>;

// The level at which a binding's scope matches the context, or none.
std::optional<ScopeLevel> scope_level(const ScopeRegistry& registry, std::string_view scope,
                                      const ScopeContext& context,
                                      std::span<const std::string> outer_scopes);

// Whether a chord belongs to a focused text field on `platform` (chord already folded).
bool is_text_editing_chord(const Chord& chord, KeyPlatform platform);

// The lookup of an already folded shortcut.
ChordResolution lookup_chord(const Keymap& keymap, const Shortcut& folded,
                             const ScopeContext& context, std::span<const std::string> outer_scopes,
                             const AvailabilityTest& available);

// No command (empty), one command, or the tied commands in ascending command index.
std::vector<CommandRef> resolve_chord(const Keymap& keymap, const Chord& chord, ShortcutKind kind,
                                      const ScopeContext& context,
                                      std::span<const std::string> outer_scopes,
                                      const AvailabilityTest& available);

// The command bound to holding `chord`; every command counts as available.
std::optional<CommandRef> resolve_hold_chord(const Keymap& keymap, const Chord& chord,
                                             const ScopeContext& context);

// Whether pressing the binding's chord in the binding's own scope reaches the command.
bool chord_reaches_command(const Keymap& keymap, std::uint32_t command, const Binding& binding);

// The chord labels show for a command: its first press binding that reaches it, own scope first.
std::optional<Chord> primary_chord_for(const Keymap& keymap, std::uint32_t command);

}  // namespace tessaphon::keymap
