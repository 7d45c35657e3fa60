#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keymap_fixture.hpp"
#include "tessaphon/keymap/label.hpp"

namespace {

using namespace keymap_fixture;

std::string label(const char* chord, LabelStyle style, EnterGlyph enter = EnterGlyph::Return) {
  const Chord c = chord_of(chord);
  return format_shortcut_label(c.modifiers(), c.key, style, std::nullopt, enter);
}

TEST(Labels, OneLineLabelsInBothStyles) {
  struct Case {
    const char* chord;
    const char* pc;
    const char* mac;
  };
  const Case cases[] = {
      {"Cmd+Shift+N", "Ctrl+Shift+N", "\u21E7\u2318N"},
      {"Ctrl+Cmd+K", "Ctrl+K", "\u2303\u2318K"},
      {"Ctrl+Alt+Shift+Cmd+K", "Ctrl+Alt+Shift+K", "\u2303\u2325\u21E7\u2318K"},
      {"F5", "F5", "F5"},
      {"Cmd+PageDown", "Ctrl+Page Down", "\u2318Page Down"},
      {"Alt+Escape", "Alt+Escape", "\u2325\u238B"},
      {"Left", "Left", "\u2190"},
      {"Tab", "Tab", "\u21E5"},
      {"Backspace", "Backspace", "\u232B"},
      {"Delete", "Delete", "\u2326"},
      {"Cmd+Enter", "Ctrl+Enter", "\u2318\u23CE"},
      {"Space", "Space", "Space"},
      {"Cmd++", "Ctrl++", "\u2318+"},
      {"Menu", "Menu", "Menu"},
      {"5", "5", "5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(label(c.chord, LabelStyle::Pc), c.pc) << c.chord;
    EXPECT_EQ(label(c.chord, LabelStyle::Mac), c.mac) << c.chord;
  }
  EXPECT_EQ(label("Cmd+Enter", LabelStyle::Mac, EnterGlyph::Hook), "\u2318\u21A9");
  EXPECT_EQ(modifier_label({}, LabelStyle::Pc), "");
  EXPECT_EQ(format_shortcut_label({.cmd = true}, Key::K, LabelStyle::Pc, "", EnterGlyph::Return),
            "Ctrl+");
  EXPECT_EQ(key_label(Key::Semicolon, LabelStyle::Mac, "\u00D6", EnterGlyph::Return), "\u00D6");
}

TEST(Labels, SpelledOutWords) {
  struct Case {
    const char* chord;
    LabelStyle style;
    const char* words;
  };
  const Case cases[] = {
      {"Ctrl+Alt+Shift+Cmd+K", LabelStyle::Mac, "Ctrl+Option+Shift+Cmd+K"},
      {"Cmd+Alt+Up", LabelStyle::Pc, "Ctrl+Alt+Up"},
      {"Cmd+Up", LabelStyle::Mac, "Cmd+Up"},
      {"Shift+PageUp", LabelStyle::Mac, "Shift+Page Up"},
      {"Escape", LabelStyle::Mac, "Escape"},
      {"Cmd+Enter", LabelStyle::Mac, "Cmd+Enter"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortcut_words(chord_of(c.chord), c.style), c.words);
}

TEST(Labels, KeyCapsTakeTheLayoutsCharacterWhereTheNameWouldMislead) {
  const Chord chord = chord_of("Cmd+Shift+;");
  const LayoutCharMap german = {{Key::Semicolon, U'\u00F6'}, {Key::Slash, U'-'}};
  EXPECT_EQ(shortcut_caps(chord, LabelStyle::Mac, german),
            (std::vector<std::string>{"\u21E7", "\u2318", "\u00D6"}));
  // Another key types ";": the name does not mislead.
  LayoutCharMap moved = german;
  moved[Key::Comma] = U';';
  EXPECT_EQ(shortcut_caps(chord, LabelStyle::Mac, moved),
            (std::vector<std::string>{"\u21E7", "\u2318", ";"}));
  EXPECT_EQ(shortcut_caps(chord_of("Cmd+Alt+Enter"), LabelStyle::Pc, {}),
            (std::vector<std::string>{"Ctrl", "Alt", "Enter"}));
  EXPECT_EQ(shortcut_caps(chord_of("Cmd+Enter"), LabelStyle::Mac, {}),
            (std::vector<std::string>{"\u2318", "\u23CE"}));

  struct Case {
    Key key;
    char32_t typed;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {Key::Semicolon, U'\u00F6', "\u00D6"},
      {Key::Quote, U'\u00B5', "\u039C"},
      {Key::Quote, U'\u00FF', "\u0178"},
      {Key::Quote, U'\u00DF', "\u00DF"},  // its upper case is two characters
      {Key::Quote, U'\u00B4', "\u00B4"},  // no case at all
      {Key::Slash, U'-', std::nullopt},   // "-" has a key of its own
      {Key::A, U'q', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout_key_label({{c.key, c.typed}}, c.key), c.label) << static_cast<int>(c.typed);
  }
  EXPECT_EQ(layout_key_label({}, Key::Semicolon), std::nullopt);
}

}  // namespace
