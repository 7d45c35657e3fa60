#pragma once
// A key press as the chords it stands for on the user's keyboard layout, which is learned from
// typed text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "tessaphon/keymap/shortcut.hpp"

namespace tessaphon::keymap {

struct KeyEvent {
  // The one character this press typed, if any.
  std::optional<char32_t> text;
  bool cmd = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  // 0: Shift was not used to type the character; 1: it was; 2: undecided.
  std::uint8_t shift_consumed = 2;
  // The key as the layout names it.
  std::optional<Key> logical_key;
  // The key by its position on a US keyboard.
  std::optional<Key> physical_key;
};

enum class LetterMode : std::uint8_t { Positional = 0, Logical = 1, Auto = 2 };

struct KeyboardLayout {
  // Punctuation key to the character it types without Shift.
  std::map<Key, char32_t> punctuation_chars;
  // Letter key to the lower-case form of the character it types.
  std::map<Key, char32_t> letter_chars;
  LetterMode letter_mode = LetterMode::Auto;
  // The last alphabetic character typed on a letter key was Latin.
  bool latin_letters = false;
  std::array<bool, 3> bracket_flags{};
};

// A short list of chords held in place: a key press never stands for many.
class ChordList {
 public:
  static constexpr std::size_t kCapacity = 12;
  const Chord* begin() const { return items_.data(); }
  const Chord* end() const { return items_.data() + count_; }
  Chord* begin() { return items_.data(); }
  Chord* end() { return items_.data() + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Chord& operator[](std::size_t i) const { return items_[i]; }
  const Chord& front() const { return items_[0]; }
  bool contains(const Chord& chord) const;
  // Ignored once the list is full.
  void push_back(const Chord& chord);
  void insert_front(const Chord& chord);
  void erase_all(const Chord& chord);

 private:
  std::array<Chord, kCapacity> items_{};
  std::size_t count_ = 0;
};

// Learns what a key typed; text typed with Cmd, Ctrl or Alt teaches nothing.
void layout_observe(KeyboardLayout& layout, Key key, Modifiers modifiers, std::string_view text);

std::optional<Chord> event_chord(const KeyboardLayout& layout, const KeyEvent& event);
// The primary chord first, then what a user of another layout would expect to work too.
ChordList event_chords(const KeyboardLayout& layout, const KeyEvent& event);
// `fold` where Ctrl and Cmd are one key (Windows and Linux).
bool event_matches(const KeyboardLayout& layout, const Chord& chord, const KeyEvent& event,
                   bool fold);

}  // namespace tessaphon::keymap
