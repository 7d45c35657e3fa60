#include <gtest/gtest.h>

#include "tessaphon/i18n/language_code.hpp"

namespace {

using tessaphon::i18n::kUndeterminedLanguageCode;
using tessaphon::i18n::parse_language_code;

TEST(LanguageCode, PacksTheLanguageSubtagsLettersIntoTwentyFourBits) {
  const struct {
    const char* tag;
    std::uint32_t code;
  } cases[] = {
      {"en", 0x656E00},      {"EN-gb", 0x656E00},   {"zh_Hant_TW", 0x7A6800}, {"fil", 0x66696C},
      {"de.UTF-8", 0x646500}, {"", kUndeterminedLanguageCode}, {"e", kUndeterminedLanguageCode},
      {"engl", kUndeterminedLanguageCode}, {"e1", kUndeterminedLanguageCode},
      {"\xC3\xA9n", kUndeterminedLanguageCode},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_language_code(c.tag), c.code) << c.tag;
  EXPECT_NE(parse_language_code("en"), parse_language_code("eng"));
}

}  // namespace
