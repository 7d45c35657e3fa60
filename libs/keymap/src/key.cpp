#include "tessaphon/keymap/key.hpp"

#include <array>
#include <utility>

#include "ascii_fold.hpp"

namespace tessaphon::keymap {

namespace {

// clang-format off
constexpr std::array<std::string_view, kKeyCount> kCanonicalNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15",
    "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28",
    "F29", "F30", "F31", "F32", "F33", "F34", "F35",
    "Escape", "Tab", "Menu", "Backspace", "Enter", "Space", "Insert", "Delete", "Home", "End",
    "PageUp", "PageDown", "Up", "Down", "Left", "Right",
    "-", "=", "+", "[", "]", "\\", ";", "'", "`", ",", ".", "/", "IntlBackslash", ":", "|", "?",
    "!", "{", "}",
};

// The second name the parser accepts where it differs from the canonical one; empty for none.
constexpr std::array<std::string_view, kKeyCount> kSecondNames = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "Minus", "Equals", "Plus", "OpenBracket", "CloseBracket", "Backslash", "Semicolon", "Quote",
    "Backtick", "Comma", "Period", "Slash", "", "Colon", "Pipe", "Questionmark",
    "Exclamationmark", "OpenCurlyBracket", "CloseCurlyBracket",
};
// clang-format on

struct Alias {
  std::string_view name;
  Key key;
};

constexpr std::array<Alias, 28> kAliases = {{
    {"esc", Key::Escape},         {"\u238B", Key::Escape},      {"return", Key::Enter},
    {"\u23CE", Key::Enter},       {"\u21A9", Key::Enter},       {"del", Key::Delete},
    {"\u2326", Key::Delete},      {"\u232B", Key::Backspace},   {"\u21E5", Key::Tab},
    {"pgup", Key::PageUp},        {"pgdn", Key::PageDown},      {"page up", Key::PageUp},
    {"page down", Key::PageDown}, {"arrowup", Key::Up},         {"arrowdown", Key::Down},
    {"arrowleft", Key::Left},     {"arrowright", Key::Right},   {"\u2191", Key::Up},
    {"\u2193", Key::Down},        {"\u2190", Key::Left},        {"\u2192", Key::Right},
    {"spacebar", Key::Space},     {"ins", Key::Insert},         {"equal", Key::Equals},
    {"grave", Key::Backtick},     {"backquote", Key::Backtick}, {"apostrophe", Key::Quote},
    {"\u2212", Key::Minus},
}};

}  // namespace

std::string_view key_name(Key key) {
  return kCanonicalNames.at(std::to_underlying(key));
}

std::optional<Key> key_from_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (int code = 0; code < kKeyCount; ++code) {
    const auto i = static_cast<std::size_t>(code);
    if (ascii_equal_fold(name, kCanonicalNames[i])) return static_cast<Key>(code);
    if (!kSecondNames[i].empty() && ascii_equal_fold(name, kSecondNames[i])) {
      return static_cast<Key>(code);
    }
  }
  for (const auto& alias : kAliases) {
    if (ascii_equal_fold(name, alias.name)) return alias.key;
  }
  return std::nullopt;
}

std::optional<Key> key_for_char(char32_t cp) {
  // Every canonical name is ASCII, so only a one-byte encoding can equal a one-character name.
  if (cp >= 0x80) return std::nullopt;
  const char c = static_cast<char>(cp);
  const std::string_view text(&c, 1);
  for (int code = 0; code < kKeyCount; ++code) {
    const auto key = static_cast<Key>(code);
    if (is_named_key(key)) continue;
    if (ascii_equal_fold(text, kCanonicalNames[static_cast<std::size_t>(code)])) return key;
  }
  return std::nullopt;
}

}  // namespace tessaphon::keymap
