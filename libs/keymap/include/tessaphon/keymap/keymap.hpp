#pragma once
// The keymap: registered commands, their default and effective bindings per scope, the user's
// overrides and the indexes that key presses and lookups go through.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "tessaphon/keymap/command_ref.hpp"
#include "tessaphon/keymap/scope_registry.hpp"
#include "tessaphon/keymap/shortcut.hpp"

namespace tessaphon::keymap {

inline constexpr std::size_t kMaxCommands = 4096;
inline constexpr std::size_t kMaxBindingKeyBytes = 256;
inline constexpr std::size_t kMaxBindingsPerCommand = 16;

struct CommandGroup {
  bool grouped = false;
  std::optional<std::string> text;
  friend bool operator==(const CommandGroup&, const CommandGroup&) = default;
};

// One command as a command set registers it. The keymap keeps the entry whole; the lists and the
// hint are the command sets' own and pass through unread.
struct CommandEntry {
  CommandGroup group;
  CommandRef command;
  std::string title;
  std::array<std::vector<std::string>, 3> lists;
  std::optional<std::string> hint;
  // The command's own scope, and that of every default shortcut written without one.
  std::string scope;
  std::vector<ScopedShortcut> shortcuts;
  // The command also answers its chord with Alt added.
  bool extra_alt = false;
};

struct Binding {
  Shortcut shortcut;
  std::string scope;
  friend bool operator==(const Binding&, const Binding&) = default;
};

// Findings about the overrides. The last two kinds come from whoever builds the overrides and are
// only carried.
struct UnknownCommandNote {
  std::string key;
  friend bool operator==(const UnknownCommandNote&, const UnknownCommandNote&) = default;
};
struct BadTextNote {
  BindingTextError error;
  std::string key;
  std::string text;
  friend bool operator==(const BadTextNote&, const BadTextNote&) = default;
};
struct ReservedChordNote {
  std::string key;
  std::string text;
  friend bool operator==(const ReservedChordNote&, const ReservedChordNote&) = default;
};
struct UnknownScopeNote {
  std::string key;
  std::string text;
  friend bool operator==(const UnknownScopeNote&, const UnknownScopeNote&) = default;
};
struct NotAppliedNote {
  std::string key;
  friend bool operator==(const NotAppliedNote&, const NotAppliedNote&) = default;
};
struct OutsideTextNote {
  std::string text;
  std::uint8_t value = 0;
  friend bool operator==(const OutsideTextNote&, const OutsideTextNote&) = default;
};
struct OutsideCountNote {
  std::uint64_t value = 0;
  friend bool operator==(const OutsideCountNote&, const OutsideCountNote&) = default;
};
using OverrideNote =
    std::variant<UnknownCommandNote, BadTextNote, ReservedChordNote, UnknownScopeNote,
                 NotAppliedNote, OutsideTextNote, OutsideCountNote>;

struct KeymapOverrides {
  std::vector<OverrideNote> override_notes;
  // Binding key (or another text of the same command reference) to binding texts, in byte order.
  std::map<std::string, std::vector<std::string>> override_map;
};

// One binding in the chord index: its command and its position in that command's list. The
// binding's scope is also kept as a number into `Keymap::slot_scopes`, so that a lookup ranks
// scopes without reading every binding's text; it is derived, and plays no part in equality.
struct BindingSlot {
  std::uint32_t command = 0;
  std::uint32_t position = 0;
  std::uint32_t scope = 0;
  friend bool operator==(const BindingSlot& a, const BindingSlot& b) {
    return a.command == b.command && a.position == b.position;
  }
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

struct Keymap {
  std::vector<CommandEntry> commands;
  std::vector<std::string> command_keys;
  std::vector<std::vector<Binding>> defaults;
  std::vector<std::vector<Binding>> bindings;
  std::vector<std::optional<Chord>> primary_chords;
  std::vector<std::optional<std::string>> override_keys;
  ScopeRegistry scope_registry;
  std::vector<Chord> reserved;
  KeymapOverrides overrides;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> key_index;
  // Folded shortcut to its bindings, ascending by command, then by position.
  std::unordered_map<Shortcut, std::vector<BindingSlot>, ShortcutHash> chord_index;
  // The distinct scope texts of the bindings, numbered for `BindingSlot::scope`.
  std::vector<std::string> slot_scopes;
  std::unordered_set<std::string, TextHash, std::equal_to<>> known_scopes;
  std::uint64_t revision = 0;
  bool noncanonical_overrides = false;
  bool strict_delete = false;
  bool group_ties = false;
  bool hold_enabled = false;
  KeyPlatform platform = KeyPlatform::Linux;
  std::uint8_t text_entry_policy = 1;
};

// The platform's reserved system chords, as chord texts.
std::span<const std::string_view> reserved_chord_texts(KeyPlatform platform);

// Off the Mac, Ctrl counts as Cmd.
Chord fold_chord(Chord chord, KeyPlatform platform);
Shortcut fold_shortcut(Shortcut shortcut, KeyPlatform platform);

// Whether `chord` is one of `reserved` on `platform` (off the Mac Ctrl and Cmd are one modifier).
bool chord_is_reserved(std::span<const Chord> reserved, const Chord& chord, KeyPlatform platform);

// Accepts each entry once (first registration of a binding key wins), at most 4096 commands
// and 16 default bindings each, then indexes the keymap.
Keymap keymap_build(std::vector<CommandEntry> entries, ScopeRegistry scope_registry,
                    KeyPlatform platform);

// Rebuilds the chord index and the primary chords and counts the revision up.
void keymap_reindex(Keymap& keymap);

}  // namespace tessaphon::keymap
