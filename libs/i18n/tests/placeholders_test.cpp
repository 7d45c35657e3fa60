#include "tessaphon/i18n/placeholders.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaphon::i18n {
namespace {

const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // a Hebrew word
const std::string kArabic = "\xD8\xA5\xD8\xBA\xD9\x84\xD8\xA7\xD9\x82";  // an Arabic word
const std::string lri(kLri), rli(kRli), fsi(kFsi), pdi(kPdi), rle(kRle), pdf(kPdf);

TEST(Placeholders, FillsAndIsolatesOnlyWhenDirectionsMix) {
  struct Case {
    const char* what;
    std::string template_text;
    std::vector<PlaceholderArg> args;
    std::string expected;
  };
  const Case cases[] = {
      {"plain value", "Close {tab}", {{"tab", "Mixer"}}, "Close Mixer"},
      {"right-to-left value", "Close {tab}", {{"tab", kHebrew}}, "Close " + fsi + kHebrew + pdi},
      {"right-to-left template isolates a Latin value", kArabic + " {tab}", {{"tab", "Mixer"}},
       kArabic + " " + fsi + "Mixer" + pdi},
      {"no arguments", "Close {tab}", {}, "Close {tab}"},
      {"names are case-sensitive", "Close {Tab}", {{"tab", "x"}}, "Close {Tab}"},
      {"unclosed brace", "Size {", {{"", "x"}}, "Size {"},
      {"empty braces without empty name", "{}", {{"n", "5"}}, "{}"},
      {"empty braces with empty name", "{}", {{"", "5"}}, "5"},
      {"doubled braces name {n", "{{n}}", {{"n", "5"}}, "{{n}}"},
      {"name holding a brace", "{a{b}", {{"a{b", "x"}}, "x"},
      {"LRI-wrapped number unwrapped in English", "{n} files", {{"n", lri + "12" + pdi}},
       "12 files"},
      {"LRI-wrapped number kept in Arabic", kArabic + " {n}", {{"n", lri + "12" + pdi}},
       kArabic + " " + lri + "12" + pdi},
      {"RLI-wrapped name keeps its opener", kArabic + " {n}", {{"n", rli + "ab" + pdi}},
       kArabic + " " + rli + "ab" + pdi},
      {"an embedding forces isolation and is closed", "x {v}", {{"v", rle + "abc"}},
       "x " + fsi + rle + "abc" + pdf + pdi},
      {"lone PDI dropped", "x {v}", {{"v", "a" + pdi + "b" + rle}},
       "x " + fsi + "ab" + rle + pdf + pdi},
      {"lone PDF dropped", kHebrew + " {v}", {{"v", "a" + pdf}}, kHebrew + " " + fsi + "a" + pdi},
      {"embedding inside an isolate closes before its PDI", "x {v}",
       {{"v", "a" + lri + rle + "x" + pdi}}, "x " + fsi + "a" + lri + rle + "x" + pdf + pdi + pdi},
      {"one isolated run with an open embedding", "x {v}", {{"v", lri + rle + "x" + pdi}},
       "x " + lri + rle + "x" + pdf + pdi},
      {"empty value adds nothing even isolated", kHebrew + " {a}{b}", {{"a", ""}, {"b", "z"}},
       kHebrew + " " + fsi + "z" + pdi},
      {"first of two equal names wins", "{a}", {{"a", "1"}, {"a", "2"}}, "1"},
      {"repeated placeholder", "{a}-{a}", {{"a", "1"}}, "1-1"},
      {"literal only, right to left", kHebrew, {{"a", "1"}}, kHebrew},
      {"Arabic digits are not letters", "n={n}", {{"n", "\xD9\xA1\xD9\xA2"}},
       "n=\xD9\xA1\xD9\xA2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(i18n_fill_placeholders(c.template_text, c.args), c.expected) << c.what;
}

TEST(Placeholders, IsolatedRunsAreWholeAndBalanced) {
  EXPECT_TRUE(is_isolated_run(lri + "12" + pdi));
  EXPECT_TRUE(is_isolated_run(fsi + "a" + rli + "b" + pdi + pdi));
  EXPECT_FALSE(is_isolated_run(lri + "1" + pdi + lri + "2" + pdi));  // two runs
  EXPECT_FALSE(is_isolated_run(lri + "12"));                        // never closed
  EXPECT_FALSE(is_isolated_run("a" + lri + "1" + pdi));
  EXPECT_FALSE(is_isolated_run(""));

  EXPECT_FALSE(has_bidi_controls(lri + "12" + pdi));  // the wrapping alone does not count
  EXPECT_TRUE(has_bidi_controls("a\xE2\x80\x8F"));     // RIGHT-TO-LEFT MARK
  EXPECT_TRUE(has_bidi_controls("a\xD8\x9C"));         // ARABIC LETTER MARK
  EXPECT_FALSE(has_bidi_controls("plain ascii text that is longer than one word"));

  EXPECT_TRUE(has_rtl_letters("abc " + kHebrew));
  EXPECT_FALSE(has_rtl_letters("\xD9\xA1\xD9\xA2"));  // Arabic-Indic digits are class AN
  EXPECT_EQ(bidi_isolate(IsolateOpener::Rli, pdi + "x" + lri), rli + "x" + lri + pdi + pdi);
}

}  // namespace
}  // namespace tessaphon::i18n
