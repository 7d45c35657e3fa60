#include <gtest/gtest.h>

#include <string>

#include "tessaphon/keymap/shortcut.hpp"

namespace {

using namespace tessaphon::keymap;

Chord chord(Key key, bool cmd = false, bool ctrl = false, bool alt = false, bool shift = false) {
  return Chord{cmd, ctrl, alt, shift, key};
}

TEST(ShortcutText, SpellingsOfOneChordParseAlike) {
  const Chord cmd_shift_n = chord(Key::N, true, false, false, true);
  for (const char* text : {"Cmd+Shift+N", "shift+cmd+n", "COMMAND + SHIFT + N", "\u2318\u21E7N",
                           "\u21E7\u2318+N", "  Meta+\u21E7N\u3000", "super+Shift+N"}) {
    const auto parsed = parse_shortcut_text(text);
    ASSERT_TRUE(parsed) << text << ": " << error_message(parsed.error());
    EXPECT_EQ(parsed->chord, cmd_shift_n) << text;
    EXPECT_EQ(parsed->kind, ShortcutKind::Press) << text;
  }
}

TEST(ShortcutText, PlusAsKeyAndModifierNames) {
  struct Case {
    const char* text;
    Chord chord;
  };
  const Case cases[] = {
      {"Cmd++", chord(Key::Plus, true)},
      {"\u2318+", chord(Key::Plus, true)},
      {"+", chord(Key::Plus)},
      {"Cmd + K", chord(Key::K, true)},
      {"\u2318+K", chord(Key::K, true)},
      {"ctl+opt+Delete", chord(Key::Delete, false, true, true)},
      {"\u2303\u2325\u21E7\u2318K", chord(Key::K, true, true, true, true)},
      {"Control+Option+esc", chord(Key::Escape, false, true, true)},
      {"Alt+\u2191", chord(Key::Up, false, false, true)},
      {"Shift+page up", chord(Key::PageUp, false, false, false, true)},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_chord(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << error_message(parsed.error());
    EXPECT_EQ(*parsed, c.chord) << c.text;
  }
}

TEST(ShortcutText, EveryErrorWithItsMessage) {
  struct Case {
    std::string text;
    ShortcutErrorKind kind;
    const char* message;
  };
  const Case cases[] = {
      {"", ShortcutErrorKind::Empty, "empty shortcut"},
      {" \t\u00A0", ShortcutErrorKind::Empty, "empty shortcut"},
      {std::string(73, 'A'), ShortcutErrorKind::TooLong, "shortcut longer than 72 bytes"},
      {"Cmd+", ShortcutErrorKind::NoKey, "shortcut has no key"},
      {"Shift", ShortcutErrorKind::NoKey, "shortcut has no key"},
      {"Cmd+Shift", ShortcutErrorKind::NoKey, "shortcut has no key"},
      {"\u2318", ShortcutErrorKind::NoKey, "shortcut has no key"},
      {"++", ShortcutErrorKind::NoKey, "shortcut has no key"},
      {"Cmd+F36", ShortcutErrorKind::UnknownKey, "unknown key `F36`"},
      {"Cmd+Nope ", ShortcutErrorKind::UnknownKey, "unknown key `Nope`"},
      {"A B C", ShortcutErrorKind::UnknownKey, "unknown key `A B C`"},
      {"hold Space", ShortcutErrorKind::UnknownKey, "unknown key `hold`"},
      {"Hyper+K", ShortcutErrorKind::UnknownModifier, "unknown modifier `Hyper`"},
      {"Cmd+Shfit+K", ShortcutErrorKind::UnknownModifier, "unknown modifier `Shfit`"},
      {"Cmd+Cmd+K", ShortcutErrorKind::RepeatedModifier, "modifier `Cmd` given twice"},
      {"Cmd+command+K", ShortcutErrorKind::RepeatedModifier, "modifier `command` given twice"},
      {"\u2318\u2318K", ShortcutErrorKind::RepeatedModifier, "modifier `\u2318` given twice"},
      {"Cmd+K Cmd+L", ShortcutErrorKind::KeySequence, "key sequences are not supported"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_shortcut_text(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().kind, c.kind) << c.text;
    EXPECT_EQ(error_message(parsed.error()), c.message) << c.text;
    // The binding-text parser shows the same sentence for a shortcut that fails.
    if (c.kind != ShortcutErrorKind::TooLong) {
      const auto binding = parse_shortcut(c.text);
      ASSERT_FALSE(binding) << c.text;
      EXPECT_EQ(error_message(binding.error()), c.message) << c.text;
    }
  }
}

TEST(ShortcutText, DoublePressesAndHolds) {
  struct Case {
    const char* text;
    Shortcut shortcut;
  };
  const Case cases[] = {
      {"Cmd+K Cmd+K", {chord(Key::K, true), ShortcutKind::DoublePress}},
      {"cmd+k  \u2318K", {chord(Key::K, true), ShortcutKind::DoublePress}},
      {"Hold Space", {chord(Key::Space), ShortcutKind::Hold}},
      {"Hold   Shift+H", {chord(Key::H, false, false, false, true), ShortcutKind::Hold}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_shortcut_text(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << error_message(parsed.error());
    EXPECT_EQ(*parsed, c.shortcut) << c.text;
  }
  // A hold takes one chord.
  EXPECT_FALSE(parse_shortcut_text("Hold Cmd+K Cmd+K"));
}

TEST(ShortcutText, LengthLimitsAreExamined) {
  // 72 bytes: examined (and naming no key); 73: refused before looking.
  const std::string key72 = "Cmd+" + std::string(68, 'x');
  ASSERT_EQ(key72.size(), 72u);
  EXPECT_EQ(parse_chord(key72).error().kind, ShortcutErrorKind::UnknownKey);
  EXPECT_EQ(parse_chord(key72 + "x").error().kind, ShortcutErrorKind::TooLong);
  const std::string padded72 = std::string(62, ' ') + "Cmd+Alt+K" + ' ';
  ASSERT_EQ(padded72.size(), 72u);
  EXPECT_EQ(parse_shortcut_text(padded72)->chord, chord(Key::K, true, false, true));

  // 128 bytes of binding text are examined; 129 are refused with their own sentence.
  const std::string binding128 = std::string(119, ' ') + "Cmd+Alt+K";
  ASSERT_EQ(binding128.size(), 128u);
  EXPECT_TRUE(parse_shortcut(binding128));
  const auto too_long = parse_shortcut(binding128 + " ");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().kind, BindingTextErrorKind::TooLong);
  EXPECT_EQ(error_message(too_long.error()), "binding text over 128 bytes");
}

TEST(BindingText, ScopesBeforeColonAndBlank) {
  const auto scoped = parse_shortcut("canvasView: Space");
  ASSERT_TRUE(scoped);
  ASSERT_TRUE(scoped->scope);
  EXPECT_EQ(scoped->scope->text(), "canvasView");
  EXPECT_EQ(scoped->shortcut, (Shortcut{chord(Key::Space), ShortcutKind::Press}));
  EXPECT_EQ(parse_shortcut("  canvasView  : Space  "), scoped);
  EXPECT_EQ(parse_shortcut("Cmd+K")->scope, std::nullopt);
  EXPECT_EQ(parse_shortcut("pane: Hold H")->shortcut.kind, ShortcutKind::Hold);

  struct Case {
    const char* text;
    BindingTextErrorKind kind;
    const char* message;
  };
  const Case cases[] = {
      {"bad:scope: Cmd+K", BindingTextErrorKind::BadScope, "bad scope name"},
      {": Cmd+K", BindingTextErrorKind::BadScope, "bad scope name"},
      {"canvasView: Cmd+Nope", BindingTextErrorKind::Shortcut, "unknown key `Nope`"},
      {"canvasView:Space", BindingTextErrorKind::Shortcut, "unknown key `canvasView:Space`"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_shortcut(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().kind, c.kind) << c.text;
    EXPECT_EQ(error_message(parsed.error()), c.message) << c.text;
  }
}

TEST(ScopeNames, RefusedTextsAndTheSixtyFourByteEdge) {
  EXPECT_EQ(scope_name_new("Application")->text(), "Application");
  EXPECT_TRUE(scope_name_new("dock group \u00E9"));  // inner blanks and any script
  EXPECT_TRUE(scope_name_new(std::string(64, 'x')));
  for (const std::string& text : {std::string(65, 'x'), std::string(), std::string(" Application"),
                                 std::string("Application "), std::string("a:b"),
                                 std::string("a\tb"), std::string("a\u0085b"),
                                 std::string("a\x7F"
                                             "b"),
                                 std::string("pane\u3000")}) {
    EXPECT_FALSE(scope_name_new(text)) << text;
  }
}

}  // namespace
