#include "tessaphon/i18n/text_scripts.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaphon::i18n {
namespace {

using S = TextScript;
using V = CjkVariant;
using D = TextDirection;

TEST(TextScripts, LocalesListTheirScriptsBestFirst) {
  struct Case {
    const char* tag;
    std::vector<TextScript> scripts;
  };
  const Case cases[] = {
      {"en", {S::Latn}},           {"", {S::Latn}},           {"cmn", {S::Latn}},
      {"sr", {S::Cyrl}},           {"sr-Latn", {S::Latn}},    {"sr_ME", {S::Latn}},
      {"sd", {S::Arab}},           {"sd-IN", {S::Deva}},      {"uz-AF", {S::Arab}},
      {"pa-PK", {S::Arab}},        {"AZ-Cyrl", {S::Cyrl}},    {"ja", {S::Hani, S::Hira, S::Kana}},
      {"ja-JP", {S::Hani, S::Hira, S::Kana}},                 {"ja-Hant", {S::Hani}},
      {"ja-Hira", {S::Hani, S::Hira, S::Kana}},               {"ko", {S::Hang, S::Hani}},
      {"ko-Hani", {S::Hani}},      {"ko-Hang", {S::Hang}},    {"zh-TW", {S::Hani}},
      {"zh-Hant", {S::Hani}},      {"yue", {S::Hani}},        {"en-Hant", {S::Hani}},
      {"und-Jpan", {S::Hani, S::Hira, S::Kana}},              {"uz_UZ@cyrillic", {S::Cyrl}},
  };
  for (const auto& c : cases) {
    const auto scripts = locale_text_scripts(c.tag);
    EXPECT_EQ(std::vector<TextScript>(scripts.begin(), scripts.end()), c.scripts) << c.tag;
  }
  EXPECT_EQ(script_text_scripts("zyyy"), std::nullopt);
  EXPECT_EQ(parse_locale_parts(" sr_Latn_RS.UTF-8@cyrillic "),
            (LocaleParts{"sr", "cyrl", "rs"}));
}

TEST(TextScripts, ChineseJapaneseAndKoreanGlyphVariants) {
  struct Case {
    V variant;
    std::vector<const char*> tags;
  };
  const Case cases[] = {
      {V::SimplifiedChinese, {"zh", "zh-CN", "zh-SG", "zh-Hans", "zh-Hani", "wuu", "wuu-TW",
                              "yue-Hans", "yue-CN", "zh-Latn", "zh-HK@latin", "zh-TW@cyrillic"}},
      {V::TraditionalTaiwan, {"zh-TW", "zh-Hant", "zh-Hant-TW", "zh-Hant-SG", "zh-US",
                              "zh-Hani-US", "wuu-Hant", "wuu-Hant-TW", "yue-Hant-TW"}},
      {V::TraditionalHongKong, {"zh-HK", "zh-MO", "zh-Hant-HK", "zh-Hant-MO", "zh-Hani-HK", "yue",
                                "yue-HK", "yue-TW", "yue-MO", "yue-Hant", "yue-Hant-SG",
                                "yue-Latn", "wuu-Hant-HK"}},
      {V::Japanese, {"ja", "ja-JP", "ja-Hans"}},
      {V::Korean, {"ko", "ko-KR", "ko-Hant"}},
      {V::None, {"en", "en-TW", "en-Hant", "cmn"}},
  };
  for (const auto& c : cases) {
    for (const char* tag : c.tags) EXPECT_EQ(locale_cjk_variant(tag), c.variant) << tag;
  }
}

TEST(TextScripts, BaseDirectionIsTheFirstStrongCharacterOutsideIsolates) {
  struct Case {
    const char* what;
    std::string text;
    D direction;
  };
  const Case cases[] = {
      {"Hebrew first", "\xD7\xA9\xD7\x9C abc", D::RightToLeft},
      {"digits then Latin", "123 abc", D::LeftToRight},
      {"Latin in LRI then Arabic", "\xE2\x81\xA6" "abc\xE2\x81\xA9 \xD8\xA8", D::RightToLeft},
      {"Latin in RLI then Latin", "\xE2\x81\xA7" "abc\xE2\x81\xA9 x", D::LeftToRight},
      {"embedding does not count", "\xE2\x80\xAB\xD0\x96", D::LeftToRight},
      {"digits and punctuation", "12.5 - 3%", D::None},
      {"paragraph break first", "1\n\xD7\xA9", D::None},
      {"paragraph break after Latin", "a\n\xD7\xA9", D::LeftToRight},
      {"tatweel", "\xD9\x80", D::RightToLeft},
      {"empty", "", D::None},
  };
  for (const auto& c : cases) EXPECT_EQ(text_direction(c.text), c.direction) << c.what;
}

TEST(TextScripts, FoldOptionsOfLocales) {
  for (const char* tag : {"tr", "tr_TR", "TR-tr", "az-Cyrl"})
    EXPECT_TRUE(locale_fold_options(tag).turkic) << tag;
  for (const char* tag : {"tk", "tur", "en"}) EXPECT_FALSE(locale_fold_options(tag).turkic) << tag;
  for (const char* tag : {"ar", "he", "fa", "ur", "uz-AF", "pa-PK", "sd"})
    EXPECT_TRUE(locale_fold_options(tag).right_to_left) << tag;
  for (const char* tag : {"sd-IN", "en", ""})
    EXPECT_EQ(locale_fold_options(tag), FoldOptions{}) << tag;
}

}  // namespace
}  // namespace tessaphon::i18n
