#pragma once
// Shortcut texts ("Cmd+Shift+N", "⌘⇧N", "Hold Space", "canvasView: Cmd+K Cmd+K") and the
// validated scope names that binding texts and command sets share.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tessaphon/keymap/key.hpp"

namespace tessaphon::keymap {

inline constexpr std::size_t kMaxShortcutBytes = 72;
inline constexpr std::size_t kMaxBindingTextBytes = 128;
inline constexpr std::size_t kMaxScopeNameBytes = 64;
// The scope that holds everywhere.
inline constexpr std::string_view kApplicationScope = "Application";

struct Chord {
  bool cmd = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  Key key = Key::A;
  Modifiers modifiers() const { return {cmd, ctrl, alt, shift}; }
  friend bool operator==(const Chord&, const Chord&) = default;
};

enum class ShortcutKind : std::uint8_t { Press = 0, DoublePress = 1, Hold = 2 };

struct Shortcut {
  Chord chord;
  ShortcutKind kind = ShortcutKind::Press;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

struct ShortcutHash {
  std::size_t operator()(const Shortcut& s) const noexcept;
};

// 1 to 64 bytes, no white space at either end, no ":" and no control character.
class ScopeName {
 public:
  std::string_view text() const { return text_; }
  friend bool operator==(const ScopeName&, const ScopeName&) = default;

 private:
  explicit ScopeName(std::string text) : text_(std::move(text)) {}
  friend std::optional<ScopeName> scope_name_new(std::string_view text);
  std::string text_;
};

std::optional<ScopeName> scope_name_new(std::string_view text);

// A parsed binding text: the scope it names, if any, and its shortcut.
struct ScopedShortcut {
  std::optional<ScopeName> scope;
  Shortcut shortcut;
  friend bool operator==(const ScopedShortcut&, const ScopedShortcut&) = default;
};

enum class ShortcutErrorKind : std::uint8_t {
  Empty = 0,
  TooLong = 1,
  NoKey = 2,
  UnknownKey = 3,
  UnknownModifier = 4,
  RepeatedModifier = 5,
  KeySequence = 6,
};

struct ShortcutError {
  ShortcutErrorKind kind = ShortcutErrorKind::Empty;
  // The offending part as written (after trimming), for the kinds that name one.
  std::string text;
  friend bool operator==(const ShortcutError&, const ShortcutError&) = default;
};

enum class BindingTextErrorKind : std::uint8_t { Shortcut = 0, TooLong = 7, BadScope = 8 };

struct BindingTextError {
  BindingTextErrorKind kind = BindingTextErrorKind::Shortcut;
  // Meaningful when `kind` is `Shortcut`.
  ShortcutError shortcut;
  friend bool operator==(const BindingTextError&, const BindingTextError&) = default;
};

std::string error_message(const ShortcutError& error);
std::string error_message(const BindingTextError& error);

std::expected<Chord, ShortcutError> parse_chord(std::string_view text);
// A chord, the same chord twice ("Cmd+K Cmd+K") or "Hold " and a chord.
std::expected<Shortcut, ShortcutError> parse_shortcut_text(std::string_view text);
// A shortcut text, optionally led by a scope name, a colon and a blank.
std::expected<ScopedShortcut, BindingTextError> parse_shortcut(std::string_view text);

}  // namespace tessaphon::keymap
