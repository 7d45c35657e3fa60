#include <gtest/gtest.h>

#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/key_event.hpp"

namespace {

using namespace keymap_fixture;

KeyEvent press(std::optional<Key> logical, std::optional<Key> physical,
               std::optional<char32_t> text = std::nullopt, const char* modifiers = "") {
  KeyEvent event;
  event.logical_key = logical;
  event.physical_key = physical;
  event.text = text;
  const std::string_view m = modifiers;
  event.cmd = m.find('c') != std::string_view::npos;
  event.ctrl = m.find('t') != std::string_view::npos;
  event.alt = m.find('a') != std::string_view::npos;
  event.shift = m.find('s') != std::string_view::npos;
  return event;
}

std::vector<Chord> chords_of(std::initializer_list<const char*> texts) {
  std::vector<Chord> chords;
  for (const char* text : texts) chords.push_back(chord_of(text));
  return chords;
}

std::vector<Chord> candidates(const KeyboardLayout& layout, const KeyEvent& event) {
  const ChordList list = event_chords(layout, event);
  return {list.begin(), list.end()};
}

KeyboardLayout learned(std::initializer_list<std::pair<Key, const char*>> typed,
                       LetterMode mode = LetterMode::Auto) {
  KeyboardLayout layout;
  layout.letter_mode = mode;
  for (const auto& [key, text] : typed) layout_observe(layout, key, {}, text);
  return layout;
}

TEST(KeyEvents, UsLayout) {
  const KeyboardLayout us = learned({{Key::A, "a"}, {Key::Semicolon, ";"}});
  struct Case {
    const char* what;
    KeyEvent event;
    std::vector<Chord> expected;
  };
  const Case cases[] = {
      {"Ctrl with S", press(Key::S, Key::S, std::nullopt, "c"), chords_of({"Cmd+S"})},
      {"typed letter", press(Key::S, Key::S, U's'), chords_of({"S"})},
      {"shifted letter keeps Shift", press(Key::S, Key::S, U'S', "s"), chords_of({"Shift+S"})},
      // "+" is Shift and "=": Shift was spent on the character.
      {"Cmd with plus", press(Key::Plus, Key::Equals, U'+', "cs"),
       chords_of({"Cmd++", "Cmd+Shift+=", "Cmd+="})},
      {"Cmd with equals", press(Key::Equals, Key::Equals, U'=', "c"), chords_of({"Cmd+="})},
      {"question mark", press(Key::Questionmark, Key::Slash, U'?', "s"),
       chords_of({"?", "Shift+/"})},
      {"Shift with the semicolon key", press(Key::Semicolon, Key::Semicolon, std::nullopt, "s"),
       chords_of({"Shift+;"})},
      {"no key at all", press(std::nullopt, std::nullopt), {}},
      {"F5", press(Key::F5, Key::F5), chords_of({"F5"})},
  };
  for (const auto& c : cases) EXPECT_EQ(candidates(us, c.event), c.expected) << c.what;
}

TEST(KeyEvents, ShiftConsumedDecidesPunctuationShift) {
  const KeyboardLayout layout;
  KeyEvent event = press(Key::Semicolon, Key::Semicolon, std::nullopt, "s");
  event.shift_consumed = 0;
  EXPECT_EQ(event_chord(layout, event), chord_of("Shift+;"));
  event.shift_consumed = 1;
  EXPECT_EQ(event_chord(layout, event), chord_of(";"));
}

TEST(KeyEvents, GermanLayout) {
  // Z and Y swap places, "ö" sits on the semicolon key, "-" on the slash key, "+" has its own
  // key, and Shift with 7 types "/".
  const KeyboardLayout de = learned({{Key::Z, "y"},
                                     {Key::Y, "z"},
                                     {Key::Semicolon, "\u00F6"},
                                     {Key::Slash, "-"},
                                     {Key::CloseBracket, "+"}});
  EXPECT_TRUE(de.latin_letters);
  struct Case {
    const char* what;
    KeyEvent event;
    std::vector<Chord> expected;
  };
  const Case cases[] = {
      {"Ctrl with the key labelled Z", press(Key::Z, Key::Y, std::nullopt, "c"),
       chords_of({"Cmd+Z"})},
      {"typed z", press(Key::Z, Key::Y, U'z'), chords_of({"Z"})},
      {"minus on the slash key", press(Key::Minus, Key::Slash, U'-', "c"), chords_of({"Cmd+-"})},
      {"plus without Shift", press(Key::Plus, Key::CloseBracket, U'+'), chords_of({"+", "="})},
      {"Shift 7 types a slash", press(Key::Slash, Key::Num7, U'/', "s"),
       chords_of({"/", "Shift+7"})},
  };
  for (const auto& c : cases) EXPECT_EQ(candidates(de, c.event), c.expected) << c.what;
  EXPECT_EQ(de.punctuation_chars.at(Key::Semicolon), U'\u00F6');
  EXPECT_EQ(de.letter_chars.at(Key::Y), U'z');
}

TEST(KeyEvents, CyrillicAndOtherLetterLayouts) {
  KeyboardLayout ru = learned({{Key::C, "\u0441"}, {Key::D, "\u0412"}});
  EXPECT_FALSE(ru.latin_letters);
  EXPECT_EQ(ru.letter_chars.at(Key::D), U'\u0432');  // recorded in lower case
  // Ctrl with the physical C key, no text, a punctuation key reported as logical.
  const KeyEvent copy = press(Key::Comma, Key::C, std::nullopt, "c");
  EXPECT_EQ(candidates(ru, copy), chords_of({"Cmd+C"}));
  ru.letter_mode = LetterMode::Logical;
  EXPECT_EQ(candidates(ru, copy), chords_of({"Cmd+,"}));
  // A typed Cyrillic letter names no key.
  EXPECT_EQ(event_chord(ru, press(Key::C, Key::C, U'\u0441')), std::nullopt);

  // A layout whose physical Q key types "a": Shift on it stands for no chord.
  KeyboardLayout fr = learned({{Key::Q, "a"}});
  EXPECT_TRUE(fr.latin_letters);
  EXPECT_EQ(event_chord(fr, press(Key::Q, Key::Q, std::nullopt, "s")), std::nullopt);
  fr.latin_letters = false;
  fr.letter_mode = LetterMode::Logical;
  EXPECT_EQ(event_chord(fr, press(Key::Q, Key::Q, std::nullopt, "s")), std::nullopt);
  // The physical 6 key types "-": the digit is a further candidate.
  EXPECT_EQ(candidates(fr, press(Key::Minus, Key::Num6, std::nullopt, "c")),
            chords_of({"Cmd+-", "Cmd+6"}));
}

TEST(KeyEvents, BracketKeysOnlyWithTheFirstFlagAlone) {
  KeyboardLayout layout;
  const KeyEvent event = press(Key::Num8, Key::OpenBracket, std::nullopt, "c");
  EXPECT_EQ(candidates(layout, event), chords_of({"Cmd+8"}));
  layout.bracket_flags = {true, false, false};
  EXPECT_EQ(candidates(layout, event), chords_of({"Cmd+8", "Cmd+["}));
  layout.bracket_flags = {true, true, false};
  EXPECT_EQ(candidates(layout, event), chords_of({"Cmd+8"}));
}

TEST(KeyEvents, MatchingFoldsCtrlWhereAsked) {
  const KeyboardLayout layout;
  const KeyEvent linux_ctrl_k = press(Key::K, Key::K, std::nullopt, "c");
  EXPECT_TRUE(event_matches(layout, chord_of("Ctrl+K"), linux_ctrl_k, true));
  EXPECT_TRUE(event_matches(layout, chord_of("Cmd+K"), linux_ctrl_k, true));
  EXPECT_FALSE(event_matches(layout, chord_of("Ctrl+K"), linux_ctrl_k, false));
  EXPECT_TRUE(event_matches(layout, chord_of("Cmd+K"), linux_ctrl_k, false));
  EXPECT_FALSE(event_matches(layout, chord_of("Cmd+Shift+K"), linux_ctrl_k, true));
  // A later candidate matches too.
  EXPECT_TRUE(
      event_matches(layout, chord_of("Cmd+="), press(Key::Plus, Key::Equals, U'+', "cs"), true));
}

TEST(KeyboardLayoutLearning, WhatIsRecorded) {
  KeyboardLayout layout;
  layout_observe(layout, Key::A, {.cmd = true}, "q");
  layout_observe(layout, Key::A, {.alt = true}, "q");
  layout_observe(layout, Key::B, {}, "ab");
  layout_observe(layout, Key::C, {}, "\x7F");
  layout_observe(layout, Key::Quote, {.shift = true}, "\"");
  layout_observe(layout, Key::Quote, {}, "\t");
  layout_observe(layout, Key::Enter, {}, "x");
  EXPECT_TRUE(layout.letter_chars.empty());
  EXPECT_TRUE(layout.punctuation_chars.empty());

  layout_observe(layout, Key::E, {.shift = true}, "\u00C9");
  EXPECT_EQ(layout.letter_chars.at(Key::E), U'\u00E9');
  EXPECT_TRUE(layout.latin_letters);
  layout_observe(layout, Key::F, {.shift = true}, "\u0416");
  EXPECT_EQ(layout.letter_chars.at(Key::F), U'\u0436');
  EXPECT_FALSE(layout.latin_letters);
  // Ordinal indicators and the micro sign do not count as letters of a script.
  layout_observe(layout, Key::M, {}, "\u00B5");
  EXPECT_FALSE(layout.latin_letters);
  EXPECT_EQ(layout.letter_chars.at(Key::M), U'\u00B5');
  // A digit typed on a letter key is recorded without touching the script.
  layout_observe(layout, Key::G, {}, "7");
  EXPECT_EQ(layout.letter_chars.at(Key::G), U'7');
  EXPECT_FALSE(layout.latin_letters);
}

}  // namespace
