#pragma once
// The keys a shortcut can name, their names, the four modifiers and the key platform.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaphon::gui {
class Context;
enum class Key : std::uint8_t;
}  // namespace tessaphon::gui

namespace tessaphon::keymap {

// A key's code is its identity everywhere (chords compare byte for byte), so the values are fixed.
// clang-format off
enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18,
  F19, F20, F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
  Escape, Tab, Menu, Backspace, Enter, Space, Insert, Delete, Home, End, PageUp, PageDown,
  Up, Down, Left, Right,
  Minus, Equals, Plus, OpenBracket, CloseBracket, Backslash, Semicolon, Quote, Backtick, Comma,
  Period, Slash, IntlBackslash, Colon, Pipe, Questionmark, Exclamationmark, OpenCurlyBracket,
  CloseCurlyBracket,
};
// clang-format on

inline constexpr int kKeyCount = 106;

// Letters A to Z.
constexpr bool is_letter_key(Key key) {
  return key <= Key::Z;
}
// Num0 to Num9.
constexpr bool is_digit_key(Key key) {
  return key >= Key::Num0 && key <= Key::Num9;
}
// F1 to F35.
constexpr bool is_function_key(Key key) {
  return key >= Key::F1 && key <= Key::F35;
}
// Keys whose names are words: F1 to Right.
constexpr bool is_named_key(Key key) {
  return key >= Key::F1 && key <= Key::Right;
}
// Minus to CloseCurlyBracket.
constexpr bool is_punctuation_key(Key key) {
  return key >= Key::Minus;
}

// `cmd` is the platform's command modifier: Command on the Mac, Ctrl elsewhere.
struct Modifiers {
  bool cmd = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class KeyPlatform : std::uint8_t { Mac = 0, Windows = 1, Linux = 2 };

// The canonical name: "A", "5", "F12", "PageDown", "+".
std::string_view key_name(Key key);

// The key a name denotes (canonical name, second name or alias), compared with ASCII case
// folding only; no trimming.
std::optional<Key> key_from_name(std::string_view name);

// The character key whose canonical name is `cp`: letters in either case, ASCII digits and the
// punctuation characters; nothing for every other character.
std::optional<Key> key_for_char(char32_t cp);

// The toolkit key of the same meaning; total over all keys.
gui::Key key_to_toolkit(Key key);

// The inverse of `key_to_toolkit`.
std::optional<Key> key_from_toolkit(gui::Key key);

// The platform whose shortcut conventions the context's operating system follows.
KeyPlatform key_platform(const gui::Context& context);

// The keymap key of a toolkit key, for code that speaks in toolkit keys; none for toolkit keys
// without one.
std::optional<Key> keymap_key_of(gui::Key key);

// Whether the context's platform makes Ctrl the command modifier (everywhere but the Mac).
bool keymap_ctrl_is_command(const gui::Context& context);

}  // namespace tessaphon::keymap
