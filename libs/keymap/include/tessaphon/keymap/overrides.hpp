#pragma once
// Reserved system chords leave the defaults, and the user's overrides replace a command's
// shortcuts.
#include <span>
#include <string_view>
#include <vector>

#include "tessaphon/keymap/keymap.hpp"

namespace tessaphon::keymap {

// The chords of the texts that parse, in order.
std::vector<Chord> parse_reserved_chords(std::span<const std::string_view> texts);

// Installs `reserved`, drops reserved chords from the defaults and applies the overrides.
void keymap_finish(Keymap& keymap, std::vector<Chord> reserved);

// Rebuilds every command's effective bindings from its defaults and the current overrides.
void keymap_apply_overrides(Keymap& keymap);

// Replaces the overrides (notes and map) and applies them.
void keymap_set_overrides(Keymap& keymap, KeymapOverrides overrides);

}  // namespace tessaphon::keymap
