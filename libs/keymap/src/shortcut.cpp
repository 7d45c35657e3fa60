#include "tessaphon/keymap/shortcut.hpp"

#include <fmt/format.h>
#include <array>

#include "ascii_fold.hpp"
#include "tessaphon/base/utf8.hpp"
#include "unicode.hpp"

namespace tessaphon::keymap {

namespace {

enum class Flag : std::uint8_t { Cmd, Ctrl, Alt, Shift };

struct ModifierName {
  std::string_view name;
  Flag flag;
};

constexpr std::array<ModifierName, 16> kModifierNames = {{
    {"cmd", Flag::Cmd},
    {"command", Flag::Cmd},
    {"meta", Flag::Cmd},
    {"super", Flag::Cmd},
    {"mod", Flag::Cmd},
    {"\u2318", Flag::Cmd},
    {"ctrl", Flag::Ctrl},
    {"control", Flag::Ctrl},
    {"ctl", Flag::Ctrl},
    {"\u2303", Flag::Ctrl},
    {"alt", Flag::Alt},
    {"opt", Flag::Alt},
    {"option", Flag::Alt},
    {"\u2325", Flag::Alt},
    {"shift", Flag::Shift},
    {"\u21E7", Flag::Shift},
}};

constexpr std::array<ModifierName, 4> kModifierGlyphs = {{
    {"\u21E7", Flag::Shift},
    {"\u2303", Flag::Ctrl},
    {"\u2318", Flag::Cmd},
    {"\u2325", Flag::Alt},
}};

std::optional<Flag> modifier_flag(std::string_view name) {
  for (const auto& m : kModifierNames) {
    if (ascii_equal_fold(name, m.name)) return m.flag;
  }
  return std::nullopt;
}

bool& flag_of(Chord& chord, Flag flag) {
  switch (flag) {
    case Flag::Cmd:
      return chord.cmd;
    case Flag::Ctrl:
      return chord.ctrl;
    case Flag::Alt:
      return chord.alt;
    case Flag::Shift:
      break;
  }
  return chord.shift;
}

std::unexpected<ShortcutError> fail(ShortcutErrorKind kind, std::string_view text = {}) {
  return std::unexpected(ShortcutError{kind, std::string(text)});
}

std::size_t first_char_length(std::string_view text) {
  std::size_t pos = 0;
  base::decode_utf8(text, pos);
  return pos;
}

}  // namespace

std::size_t ShortcutHash::operator()(const Shortcut& s) const noexcept {
  const std::size_t packed = std::size_t{s.chord.cmd} | (std::size_t{s.chord.ctrl} << 1) |
                             (std::size_t{s.chord.alt} << 2) | (std::size_t{s.chord.shift} << 3) |
                             (std::size_t{std::to_underlying(s.chord.key)} << 4) |
                             (std::size_t{std::to_underlying(s.kind)} << 12);
  // Spread the few meaningful bits over the word for the table's bucket choice.
  return packed * 0x9E3779B97F4A7C15ull;
}

std::optional<ScopeName> scope_name_new(std::string_view text) {
  if (text.empty() || text.size() > kMaxScopeNameBytes) return std::nullopt;
  if (trim_white_space(text).size() != text.size()) return std::nullopt;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = base::decode_utf8(text, pos);
    if (cp == U':' || cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return std::nullopt;
  }
  return ScopeName(std::string(text));
}

std::string error_message(const ShortcutError& error) {
  switch (error.kind) {
    case ShortcutErrorKind::Empty:
      return "empty shortcut";
    case ShortcutErrorKind::TooLong:
      return fmt::format("shortcut longer than {} bytes", kMaxShortcutBytes);
    case ShortcutErrorKind::NoKey:
      return "shortcut has no key";
    case ShortcutErrorKind::UnknownKey:
      return fmt::format("unknown key `{}`", error.text);
    case ShortcutErrorKind::UnknownModifier:
      return fmt::format("unknown modifier `{}`", error.text);
    case ShortcutErrorKind::RepeatedModifier:
      return fmt::format("modifier `{}` given twice", error.text);
    case ShortcutErrorKind::KeySequence:
      break;
  }
  return "key sequences are not supported";
}

std::string error_message(const BindingTextError& error) {
  switch (error.kind) {
    case BindingTextErrorKind::TooLong:
      return fmt::format("binding text over {} bytes", kMaxBindingTextBytes);
    case BindingTextErrorKind::BadScope:
      return "bad scope name";
    case BindingTextErrorKind::Shortcut:
      break;
  }
  return error_message(error.shortcut);
}

std::expected<Chord, ShortcutError> parse_chord(std::string_view text) {
  if (text.size() > kMaxShortcutBytes) return fail(ShortcutErrorKind::TooLong);
  std::string_view rest = trim_white_space(text);
  if (rest.empty()) return fail(ShortcutErrorKind::Empty);
  Chord chord;
  for (;;) {
    // Glyphs need no "+" after them; one that follows is dropped unless it is the key itself.
    bool took_glyph = false;
    for (const auto& glyph : kModifierGlyphs) {
      if (!rest.starts_with(glyph.name)) continue;
      bool& flag = flag_of(chord, glyph.flag);
      if (flag) return fail(ShortcutErrorKind::RepeatedModifier, glyph.name);
      flag = true;
      rest.remove_prefix(glyph.name.size());
      if (rest.size() > 1 && rest.front() == '+') rest.remove_prefix(1);
      if (is_blank(rest)) return fail(ShortcutErrorKind::NoKey);
      took_glyph = true;
      break;
    }
    if (took_glyph) continue;

    // A "+" in first place is the key, never a separator.
    const std::size_t plus = rest.find('+', first_char_length(rest));
    if (plus == std::string_view::npos) {
      const std::string_view key_text = trim_white_space(rest);
      if (modifier_flag(key_text)) return fail(ShortcutErrorKind::NoKey);
      const auto key = key_from_name(key_text);
      if (!key) return fail(ShortcutErrorKind::UnknownKey, key_text);
      chord.key = *key;
      return chord;
    }
    const std::string_view token = trim_white_space(rest.substr(0, plus));
    rest = rest.substr(plus + 1);
    if (is_blank(rest)) return fail(ShortcutErrorKind::NoKey);
    const auto flag_name = modifier_flag(token);
    if (!flag_name) return fail(ShortcutErrorKind::UnknownModifier, token);
    bool& flag = flag_of(chord, *flag_name);
    if (flag) return fail(ShortcutErrorKind::RepeatedModifier, token);
    flag = true;
  }
}

std::expected<Shortcut, ShortcutError> parse_shortcut_text(std::string_view text) {
  if (text.size() > kMaxShortcutBytes) return fail(ShortcutErrorKind::TooLong);
  // Only this exact spelling starts a hold; modifier and key names are case-insensitive.
  if (text.starts_with("Hold ")) {
    auto chord = parse_chord(trim_white_space(text.substr(5)));
    if (!chord) return std::unexpected(std::move(chord.error()));
    return Shortcut{*chord, ShortcutKind::Hold};
  }
  auto whole = parse_chord(text);
  if (whole) return Shortcut{*whole, ShortcutKind::Press};

  // Two equal chords separated by white space are a double press.
  std::array<std::string_view, 2> words;
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const bool blank = is_white_space(base::decode_utf8(text, next));
    if (blank) {
      pos = next;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size()) {
      std::size_t after = end;
      if (is_white_space(base::decode_utf8(text, after))) break;
      end = after;
    }
    if (count == words.size()) return std::unexpected(std::move(whole.error()));
    words[count++] = text.substr(pos, end - pos);
    pos = end;
  }
  if (count != 2) return std::unexpected(std::move(whole.error()));
  const auto first = parse_chord(words[0]);
  if (!first) return std::unexpected(first.error());
  const auto second = parse_chord(words[1]);
  if (!second) return std::unexpected(second.error());
  if (*first != *second) return fail(ShortcutErrorKind::KeySequence);
  return Shortcut{*first, ShortcutKind::DoublePress};
}

std::expected<ScopedShortcut, BindingTextError> parse_shortcut(std::string_view text) {
  if (text.size() > kMaxBindingTextBytes) {
    return std::unexpected(BindingTextError{BindingTextErrorKind::TooLong, {}});
  }
  auto plain = parse_shortcut_text(trim_white_space(text));
  if (plain) return ScopedShortcut{std::nullopt, *plain};
  const std::size_t colon = text.find(": ");
  if (colon == std::string_view::npos) {
    return std::unexpected(BindingTextError{BindingTextErrorKind::Shortcut, plain.error()});
  }
  auto scope = scope_name_new(trim_white_space(text.substr(0, colon)));
  if (!scope) return std::unexpected(BindingTextError{BindingTextErrorKind::BadScope, {}});
  auto shortcut = parse_shortcut_text(trim_white_space(text.substr(colon + 2)));
  if (!shortcut) {
    return std::unexpected(BindingTextError{BindingTextErrorKind::Shortcut, shortcut.error()});
  }
  return ScopedShortcut{std::move(scope), *shortcut};
}

}  // namespace tessaphon::keymap
