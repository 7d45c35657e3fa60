#include "tessaphon/keymap/key_event.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"
#include "unicode.hpp"

namespace tessaphon::keymap {

namespace {

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_latin(char32_t c) {
  return (c < 0x80 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) ||
         (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF);
}

char32_t lower_letter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return simple_lower(c);
}

// The keys whose character needs Shift on a US keyboard.
bool is_shifted_character_key(Key key) {
  switch (key) {
    case Key::Colon:
    case Key::Pipe:
    case Key::Questionmark:
    case Key::Exclamationmark:
    case Key::OpenCurlyBracket:
    case Key::CloseCurlyBracket:
      return true;
    default:
      return false;
  }
}

// The unshifted US key that carries a shifted character.
std::optional<Key> unshifted_us_key(Key key) {
  switch (key) {
    case Key::Plus:
      return Key::Equals;
    case Key::Colon:
      return Key::Semicolon;
    case Key::Pipe:
      return Key::Backslash;
    case Key::Questionmark:
      return Key::Slash;
    case Key::Exclamationmark:
      return Key::Num1;
    case Key::OpenCurlyBracket:
      return Key::OpenBracket;
    case Key::CloseCurlyBracket:
      return Key::CloseBracket;
    default:
      return std::nullopt;
  }
}

bool effective_positional(const KeyboardLayout& layout) {
  if (layout.letter_mode == LetterMode::Auto) return !layout.latin_letters;
  return layout.letter_mode == LetterMode::Positional;
}

Chord with_event_modifiers(const KeyEvent& event, Key key) {
  return Chord{event.cmd, event.ctrl, event.alt, event.shift, key};
}

}  // namespace

bool ChordList::contains(const Chord& chord) const {
  return std::find(begin(), end(), chord) != end();
}

void ChordList::push_back(const Chord& chord) {
  if (count_ < kCapacity) items_[count_++] = chord;
}

void ChordList::insert_front(const Chord& chord) {
  if (count_ == kCapacity) --count_;
  std::move_backward(items_.begin(), items_.begin() + count_, items_.begin() + count_ + 1);
  items_[0] = chord;
  ++count_;
}

void ChordList::erase_all(const Chord& chord) {
  count_ = static_cast<std::size_t>(std::remove(begin(), end(), chord) - begin());
}

void layout_observe(KeyboardLayout& layout, Key key, Modifiers modifiers, std::string_view text) {
  if (text.empty() || modifiers.cmd || modifiers.ctrl || modifiers.alt) return;
  std::size_t pos = 0;
  const char32_t c = base::decode_utf8(text, pos);
  if (pos != text.size()) return;
  if (!is_letter_key(key)) {
    if (is_punctuation_key(key) && !modifiers.shift && !is_control(c)) {
      layout.punctuation_chars[key] = c;
    }
    return;
  }
  if (is_alphabetic(c) && c != 0xAA && c != 0xB5 && c != 0xBA) layout.latin_letters = is_latin(c);
  if (!is_control(c)) layout.letter_chars[key] = lower_letter(c);
}

std::optional<Chord> event_chord(const KeyboardLayout& layout, const KeyEvent& event) {
  const auto typed = event.text ? key_for_char(*event.text) : std::nullopt;
  if (typed && is_letter_key(*typed)) return with_event_modifiers(event, *typed);

  const auto letter = [](std::optional<Key> k) { return k && is_letter_key(*k); };
  if (!event.text && effective_positional(layout)) {
    const auto key = letter(event.logical_key) ? event.logical_key : event.physical_key;
    if (letter(key)) return with_event_modifiers(event, *key);
  }

  // Shift on a letter key that types another letter stands for no chord.
  if (event.shift && letter(event.physical_key) &&
      (!event.logical_key || event.logical_key == event.physical_key)) {
    const auto found = layout.letter_chars.find(*event.physical_key);
    if (found != layout.letter_chars.end() && key_for_char(found->second) != event.physical_key) {
      return std::nullopt;
    }
  }

  auto key = event.logical_key ? event.logical_key : event.physical_key;
  if (!key) return std::nullopt;
  if (is_letter_key(*key) && event.text) {
    key = key_for_char(*event.text);
    if (!key) return std::nullopt;
  }

  bool shift = event.shift;
  if (event.shift && is_punctuation_key(*key)) {
    bool consumed = false;
    if (event.shift_consumed <= 1) {
      consumed = event.shift_consumed == 1;
    } else if (!event.physical_key || *event.physical_key == Key::Plus ||
               is_shifted_character_key(*event.physical_key)) {
      consumed = *key == Key::Plus || is_shifted_character_key(*key);
    } else {
      consumed = *event.physical_key != *key;
    }
    shift = !consumed;
  }
  return Chord{event.cmd, event.ctrl, event.alt, shift, *key};
}

ChordList event_chords(const KeyboardLayout& layout, const KeyEvent& event) {
  ChordList chords;
  const auto primary = event_chord(layout, event);
  if (!primary) return chords;
  const Chord p = *primary;
  chords.push_back(p);

  if (event.shift && !p.shift) {
    if (const auto unshifted = unshifted_us_key(p.key)) {
      const Chord us{event.cmd, event.ctrl, event.alt, true, *unshifted};
      if (us != p) chords.push_back(us);
    }
  }
  if (p.key == Key::Plus) {
    Chord equals = p;
    equals.key = Key::Equals;
    if (!chords.contains(equals)) chords.push_back(equals);
  } else if (p.key == Key::Equals && p.shift) {
    Chord plus = p;
    plus.shift = false;
    plus.key = Key::Plus;
    if (!chords.contains(plus)) chords.push_back(plus);
  }
  if (event.physical_key && is_digit_key(*event.physical_key) && is_punctuation_key(p.key)) {
    const Chord digit = with_event_modifiers(event, *event.physical_key);
    if (!chords.contains(digit)) chords.push_back(digit);
  }
  if (event.physical_key &&
      (*event.physical_key == Key::OpenBracket || *event.physical_key == Key::CloseBracket) &&
      event.shift == p.shift && layout.bracket_flags[0] && !layout.bracket_flags[1] &&
      !layout.bracket_flags[2]) {
    const Chord bracket = with_event_modifiers(event, *event.physical_key);
    if (!chords.contains(bracket)) chords.push_back(bracket);
  }
  return chords;
}

bool event_matches(const KeyboardLayout& layout, const Chord& chord, const KeyEvent& event,
                   bool fold) {
  bool cmd = chord.cmd;
  bool ctrl = chord.ctrl;
  if (fold && chord.ctrl) {
    cmd = true;
    ctrl = false;
  }
  for (const Chord& c : event_chords(layout, event)) {
    if (c.alt != chord.alt || c.shift != chord.shift || c.key != chord.key) continue;
    if (fold ? (c.cmd || c.ctrl) == cmd : (c.cmd == cmd && c.ctrl == ctrl)) return true;
  }
  return false;
}

}  // namespace tessaphon::keymap
