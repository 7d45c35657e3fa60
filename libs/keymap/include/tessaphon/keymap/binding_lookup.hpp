#pragma once
// Finding a command in the keymap by reference or override key, and what it shows.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaphon/keymap/keymap.hpp"

namespace tessaphon::keymap {

// A command's shortcut as shown: the scope only when it is not the command's own.
struct DisplayShortcut {
  std::optional<std::string> scope;
  Shortcut shortcut;
  friend bool operator==(const DisplayShortcut&, const DisplayShortcut&) = default;
};

std::optional<std::uint32_t> keymap_binding_for(const Keymap& keymap, const CommandRef& command);
// An exact binding key, or any command reference text of the same reference.
std::optional<std::uint32_t> keymap_binding_for_text(const Keymap& keymap, std::string_view key);
std::vector<DisplayShortcut> keymap_shortcuts_for(const Keymap& keymap, const CommandRef& command);
std::optional<Chord> keymap_primary_chord_for(const Keymap& keymap, const CommandRef& command);

}  // namespace tessaphon::keymap
