#pragma once
// Shortcuts two commands share, and the report on the user's overrides.
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/keymap/keymap.hpp"

namespace tessaphon::keymap {

// One binding of the asked command and one of another command on the same folded shortcut.
// Scopes are absent when they are the command's own.
struct ShortcutConflict {
  CommandRef command;
  std::optional<std::string> scope;
  Shortcut shortcut;
  CommandRef other_command;
  std::optional<std::string> other_scope;
  Shortcut other_shortcut;
  Shortcut folded;
  // The two scopes are not in effect at the same precedence.
  bool scopes_apart = false;
  // Both bindings are defaults of their commands.
  bool both_default = false;
};

std::vector<ShortcutConflict> keymap_conflicts(const Keymap& keymap, const CommandRef& command);

// The carried notes, then one note for each problem found in the override map.
std::vector<OverrideNote> keymap_report(const Keymap& keymap);

}  // namespace tessaphon::keymap
