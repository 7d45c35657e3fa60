#pragma once
// Shortcuts as the user reads them: "Ctrl+Shift+N" on Windows and Linux, "⇧⌘N" on the Mac.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/keymap/shortcut.hpp"

namespace tessaphon::keymap {

enum class LabelStyle : std::uint8_t { Pc, Mac };

// The Mac glyph for Enter: "⏎" or "↩".
enum class EnterGlyph : std::uint8_t { Return, Hook };

// Punctuation key to the character the user's layout types on it without Shift.
using LayoutCharMap = std::map<Key, char32_t>;

std::string modifier_label(Modifiers modifiers, LabelStyle style);
// The key piece, or `replacement` when one is given (an empty one gives an empty piece).
std::string key_label(Key key, LabelStyle style, std::optional<std::string_view> replacement,
                      EnterGlyph enter);
std::string format_shortcut_label(Modifiers modifiers, Key key, LabelStyle style,
                                  std::optional<std::string_view> replacement, EnterGlyph enter);
// Every piece spelled out and joined with "+": "Ctrl+Option+Shift+Cmd+K".
std::string shortcut_words(const Chord& chord, LabelStyle style);
// One text per key cap: the modifiers, then the key (as the layout prints it where that helps).
std::vector<std::string> shortcut_caps(const Chord& chord, LabelStyle style,
                                       const LayoutCharMap& layout);
// The character the layout puts on `key` when the key's own name would mislead.
std::optional<std::string> layout_key_label(const LayoutCharMap& layout, Key key);

}  // namespace tessaphon::keymap
