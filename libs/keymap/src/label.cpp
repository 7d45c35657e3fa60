#include "tessaphon/keymap/label.hpp"

#include "tessaphon/base/utf8.hpp"
#include "unicode.hpp"

namespace tessaphon::keymap {

namespace {

struct ModifierPiece {
  std::string_view pc;
  std::string_view glyph;
  std::string_view word;
};

constexpr ModifierPiece kCtrlPiece{"Ctrl", "\u2303", "Ctrl"};
constexpr ModifierPiece kAltPiece{"Alt", "\u2325", "Option"};
constexpr ModifierPiece kShiftPiece{"Shift", "\u21E7", "Shift"};
constexpr ModifierPiece kCmdPiece{"", "\u2318", "Cmd"};

enum class PieceForm : std::uint8_t { Glyph, Word };

// The present modifier pieces in label order; the PC style folds Cmd into its one "Ctrl".
template <typename Emit>
void for_each_modifier(Modifiers m, LabelStyle style, PieceForm form, Emit emit) {
  const auto piece = [&](const ModifierPiece& p) {
    if (style == LabelStyle::Pc) return p.pc;
    return form == PieceForm::Glyph ? p.glyph : p.word;
  };
  if (style == LabelStyle::Pc ? (m.ctrl || m.cmd) : m.ctrl) emit(piece(kCtrlPiece));
  if (m.alt) emit(piece(kAltPiece));
  if (m.shift) emit(piece(kShiftPiece));
  if (style == LabelStyle::Mac && m.cmd) emit(piece(kCmdPiece));
}

std::string_view key_piece(Key key, LabelStyle style, EnterGlyph enter) {
  const bool mac = style == LabelStyle::Mac;
  switch (key) {
    case Key::Escape:
      return mac ? "\u238B" : "Escape";
    case Key::Tab:
      return mac ? "\u21E5" : "Tab";
    case Key::Backspace:
      return mac ? "\u232B" : "Backspace";
    case Key::Enter:
      if (!mac) return "Enter";
      return enter == EnterGlyph::Return ? "\u23CE" : "\u21A9";
    case Key::Delete:
      return mac ? "\u2326" : "Delete";
    case Key::PageUp:
      return "Page Up";
    case Key::PageDown:
      return "Page Down";
    case Key::Up:
      return mac ? "\u2191" : "Up";
    case Key::Down:
      return mac ? "\u2193" : "Down";
    case Key::Left:
      return mac ? "\u2190" : "Left";
    case Key::Right:
      return mac ? "\u2192" : "Right";
    default:
      return key_name(key);
  }
}

}  // namespace

std::string modifier_label(Modifiers modifiers, LabelStyle style) {
  std::string label;
  for_each_modifier(modifiers, style, PieceForm::Glyph, [&](std::string_view piece) {
    label += piece;
    if (style == LabelStyle::Pc) label += '+';
  });
  return label;
}

std::string key_label(Key key, LabelStyle style, std::optional<std::string_view> replacement,
                      EnterGlyph enter) {
  if (replacement) return std::string(*replacement);
  return std::string(key_piece(key, style, enter));
}

std::string format_shortcut_label(Modifiers modifiers, Key key, LabelStyle style,
                                  std::optional<std::string_view> replacement, EnterGlyph enter) {
  return modifier_label(modifiers, style) + key_label(key, style, replacement, enter);
}

std::string shortcut_words(const Chord& chord, LabelStyle style) {
  std::string words;
  for_each_modifier(chord.modifiers(), style, PieceForm::Word, [&](std::string_view piece) {
    words += piece;
    words += '+';
  });
  if (chord.key == Key::PageUp || chord.key == Key::PageDown) {
    words += key_piece(chord.key, style, EnterGlyph::Return);
  } else {
    words += key_name(chord.key);
  }
  return words;
}

std::vector<std::string> shortcut_caps(const Chord& chord, LabelStyle style,
                                       const LayoutCharMap& layout) {
  std::vector<std::string> caps;
  for_each_modifier(chord.modifiers(), style, PieceForm::Glyph,
                    [&](std::string_view piece) { caps.emplace_back(piece); });
  if (auto replacement = layout_key_label(layout, chord.key)) {
    caps.push_back(std::move(*replacement));
  } else {
    caps.push_back(key_label(chord.key, style, std::nullopt, EnterGlyph::Return));
  }
  return caps;
}

std::optional<std::string> layout_key_label(const LayoutCharMap& layout, Key key) {
  const auto found = layout.find(key);
  if (found == layout.end()) return std::nullopt;
  const char32_t c = found->second;
  // A character with a key of its own is typed with that key in shortcuts written with it.
  if (key_for_char(c)) return std::nullopt;
  const std::string_view name = key_name(key);
  if (name.size() == 1) {
    for (const auto& [other, typed] : layout) {
      if (typed == static_cast<unsigned char>(name.front())) return std::nullopt;
    }
  }
  std::string label;
  base::append_utf8(label, simple_upper(c));
  return label;
}

}  // namespace tessaphon::keymap
