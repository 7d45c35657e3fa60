#include "tessaphon/base/utf8.hpp"

#include <gtest/gtest.h>

using namespace tessaphon::base;

TEST(Utf8, ValidityRejectsIllFormedSequences) {
  struct Case { std::string bytes; bool valid; const char* why; };
  const Case cases[] = {
      {"plain", true, "ascii"},
      {"caf\xC3\xA9", true, "two-byte"},
      {"\xF0\x9F\x8E\xB5", true, "four-byte"},
      {"\xEF\xBF\xBD", true, "literal replacement character"},
      {"\xC0\xAF", false, "overlong slash"},
      {"\xED\xA0\x80", false, "surrogate"},
      {"\xF4\x90\x80\x80", false, "past U+10FFFF"},
      {"\xC3", false, "cut short"},
      {"\x80", false, "lone continuation"},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.why;
}

TEST(Utf8, LossyConversionReplacesEachBadSequence) {
  EXPECT_EQ(to_utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // A truncated three-byte sequence is one replacement, not two.
  EXPECT_EQ(to_utf8_lossy("\xE2\x82" "x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(to_utf8_lossy("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_whitespace(" \t8080\n"), "8080");
  EXPECT_EQ(trim_unicode_whitespace("\xE3\x80\x80x\xC2\xA0"), "x");  // ideographic and no-break space
  EXPECT_EQ(trim_unicode_whitespace("   "), "");
  EXPECT_EQ(trim_unicode_whitespace("a b"), "a b");
}

TEST(Utf8, FloorCharBoundaryNeverSplitsACharacter) {
  const std::string text = "ab\xC3\xA9";  // "abé"
  EXPECT_EQ(floor_char_boundary(text, 3), 2u);
  EXPECT_EQ(floor_char_boundary(text, 4), 4u);
  EXPECT_EQ(floor_char_boundary(text, 99), 4u);
}
