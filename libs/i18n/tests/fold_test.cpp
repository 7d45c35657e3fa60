#include "tessaphon/i18n/fold.hpp"

#include <gtest/gtest.h>

namespace tessaphon::i18n {
namespace {

using Offsets = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(Fold, FoldsCaseAccentsMarksAndDigitScripts) {
  const FoldOptions plain;
  struct Case {
    const char* what;
    std::string text;
    std::string folded;
  };
  const Case cases[] = {
      {"accents", "R\xC3\xA9sum\xC3\xA9 \xC3\x85ngstr\xC3\xB6m", "resume angstrom"},
      {"combining accent", "e\xCC\x81", "e"},
      {"sharp s", "Stra\xC3\x9F" "e \xE1\xBA\x9E", "strasse ss"},
      {"sigma", "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x83"},
      {"i forms", "I\xC4\xB1i\xC4\xB0", "iiii"},
      {"letter variants", "\xC3\x86sir \xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\x98", "aesir lodz o"},
      {"Arabic harakat", "\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E", "\xD9\x83\xD8\xAA\xD8\xA8"},
      {"Arabic letter variants", "\xD8\xA9\xD9\x89\xDB\x8C\xD9\xB1\xDA\xA9",
       "\xD9\x87\xD9\x8A\xD9\x8A\xD8\xA7\xD9\x83"},
      {"heh with hamza above", "\xDB\x95\xD9\x94", "\xD9\x87"},
      {"Arabic-Indic digits", "\xD9\xA1\xD9\xA2\xD9\xA3", "123"},
      {"Devanagari digits", "\xE0\xA5\xAA\xE0\xA5\xAB", "45"},
      {"fullwidth", "\xEF\xBC\xA1\xEF\xBC\x91", "a1"},
      {"fi ligature", "\xEF\xAC\x81le", "file"},
      {"soft hyphen and joiner", "a\xC2\xAD" "b\xE2\x80\x8D" "c", "abc"},
      {"variation selector", "x\xEF\xB8\x8F", "x"},
      {"Hangul syllable", "\xED\x95\x9C", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},
      {"tatweel", "\xD9\x83\xD9\x80\xD8\xAA", "\xD9\x83\xD8\xAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(fold_for_search(plain, c.text).text, c.folded) << c.what;
}

TEST(Fold, OffsetsMapEveryChunkBackToTheSource) {
  const FoldOptions plain;
  EXPECT_EQ(fold_for_search(plain, "\xC3\xA9").offsets, (Offsets{{0, 0}, {1, 2}}));
  EXPECT_EQ(fold_for_search(plain, "e\xCC\x81").offsets, (Offsets{{0, 0}, {1, 3}}));
  EXPECT_EQ(fold_for_search(plain, "\xC3\x9F" "a").offsets, (Offsets{{0, 0}, {2, 2}, {3, 3}}));
  // The soft hyphen folds to nothing: its pair shares the folded offset of the next chunk.
  EXPECT_EQ(fold_for_search(plain, "a\xC2\xAD" "b").offsets,
            (Offsets{{0, 0}, {1, 1}, {1, 3}, {2, 4}}));
  // Conjoining jamo L, V, T form one chunk.
  EXPECT_EQ(fold_for_search(plain, "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB").offsets,
            (Offsets{{0, 0}, {9, 9}}));
  const FoldedText empty = fold_for_search(plain, "");
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.offsets, (Offsets{{0, 0}}));
}

TEST(Fold, TurkicCasingOnlyWhenMarksAreKept) {
  const FoldOptions turkish = locale_fold_options("tr");
  EXPECT_EQ(fold_for_search(turkish, "I\xC4\xB1i\xC4\xB0").text, "iiii");
  const FoldOptions keep{.turkic = true, .keep_marks = true, .right_to_left = false};
  EXPECT_EQ(fold_for_search(keep, "I\xC4\xB0\xC4\xB1").text, "\xC4\xB1i\xC4\xB1");
  EXPECT_EQ(fold_for_search(keep, "e\xCC\x81").text, "e\xCC\x81");
}

}  // namespace
}  // namespace tessaphon::i18n
