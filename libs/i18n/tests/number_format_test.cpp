#include "tessaphon/i18n/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaphon::i18n {
namespace {

FormatLocale tagged(const char* tag) {
  FormatLocale locale;
  locale.numeric_tag = tag;
  return locale;
}

TEST(NumberFormat, WritesNumbersAndPercentagesPerLocale) {
  struct Case {
    FormatLocale locale;
    const char* number;         // 1234567.5 with one fraction digit
    const char* negative;       // -0.5 as a percentage with no fraction digits
    const char* percent;        // 0.5 as a percentage
    char32_t decimal_char;
    std::optional<char32_t> group_char;
    bool dot_decimal;
  };
  const Case cases[] = {
      {tagged("de-CH"), "1\xE2\x80\x99" "234\xE2\x80\x99" "567.5", "-50%", "50%", U'.', U'\u2019',
       true},
      // de-AT groups with a no-break space, which is not collected; its percent falls back to "de".
      {tagged("de-AT"), "1\xC2\xA0" "234\xC2\xA0" "567,5", "-50\xC2\xA0%", "50\xC2\xA0%", U',',
       std::nullopt, false},
      {tagged("tr"), "1.234.567,5", "-%50", "%50", U',', U'.', false},
      {tagged("es-MX"), "1,234,567.5", "-50%", "50%", U'.', U',', true},
      // Arabic-Indic digits; dot_decimal comes from the same locale written in Latin digits, and
      // the minus sign moves to the front, ahead of the mark that the pattern puts before it.
      {tagged("ar-EG"),
       "\xD9\xA1\xD9\xAC\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xAC\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xAB\xD9\xA5",
       "-\xD8\x9C\xD9\xA5\xD9\xA0\xD9\xAA\xD8\x9C",
       "\xD9\xA5\xD9\xA0\xD9\xAA\xD8\x9C", U'\u066B',
       U'\u066C', true},
      {parse_format_locale("C"), "1234567.5", "-50%", "50%", U'.', std::nullopt, true},
  };
  for (const auto& c : cases) {
    const NumberFormatter formatter = build_number_formatter(c.locale);
    const auto& tag = c.locale.numeric_tag;
    EXPECT_EQ(format_number_fixed(formatter, 1, 1234567.5), c.number) << tag;
    EXPECT_EQ(format_percent(formatter, 0, -0.5), c.negative) << tag;
    EXPECT_EQ(format_percent(formatter, 0, 0.5), c.percent) << tag;
    EXPECT_EQ(formatter.decimal_char, c.decimal_char) << tag;
    EXPECT_EQ(formatter.group_char, c.group_char) << tag;
    EXPECT_EQ(formatter.dot_decimal, c.dot_decimal) << tag;
  }
}

TEST(NumberFormat, EnvironmentSeparatorsReplaceTheLocalesAndNeverClash) {
  FormatLocale comma = tagged("en-US");
  comma.decimal_separator = U',';
  const NumberFormatter swapped = build_number_formatter(comma);
  EXPECT_EQ(swapped.decimal_override, ",");
  EXPECT_EQ(swapped.group_override, ".");
  EXPECT_FALSE(swapped.dot_decimal);
  EXPECT_EQ(swapped.decimal_char, U',');
  EXPECT_EQ(swapped.group_char, U'.');
  EXPECT_EQ(format_number_fixed(swapped, 2, 1234567.25), "1.234.567,25");

  comma.group_separator = U',';
  const NumberFormatter ungrouped = build_number_formatter(comma);
  EXPECT_EQ(format_number_fixed(ungrouped, 1, 1234567.5), "1234567,5");
  EXPECT_EQ(ungrouped.group_char, std::nullopt);

  FormatLocale thin = tagged("fr-FR");
  const NumberFormatter french = build_number_formatter(thin);
  EXPECT_EQ(french.decimal_char, U',');
  EXPECT_EQ(french.group_char, std::nullopt);  // a white-space separator is not collected
}

TEST(NumberFormat, KeepsEveryFractionDigitAndRoundsHalfToEven) {
  const NumberFormatter formatter = build_number_formatter(tagged("en-US"));
  EXPECT_EQ(format_number_fixed(formatter, 8, 0.12345678), "0.12345678");
  EXPECT_EQ(format_number_fixed(formatter, 2, 2.50), "2.50");
  EXPECT_EQ(format_number_fixed(formatter, 0, 2.5), "2");
  EXPECT_EQ(format_number_fixed(formatter, 0, 3.5), "4");
  EXPECT_EQ(format_number_fixed(formatter, 1, -0.04), "0.0");  // no sign once rounded to zero
  EXPECT_EQ(format_number_fixed(formatter, 1, -1.25), "-1.2");
  EXPECT_EQ(format_number_fixed(formatter, 1, INFINITY), "\xE2\x88\x9E");
  EXPECT_EQ(format_number_fixed(formatter, 1, -INFINITY), "-\xE2\x88\x9E");
  EXPECT_EQ(format_number_fixed(formatter, 1, NAN), "NaN");
  EXPECT_EQ(format_percent(formatter, 1, NAN), "NaN%");
  EXPECT_EQ(format_percent(formatter, 1, INFINITY), "\xE2\x88\x9E%");
  EXPECT_EQ(i18n_format_number(formatter, decimal_from_count(18446744073709551615ULL)),
            "18,446,744,073,709,551,615");
}

TEST(NumberFormat, SerialsAreFreshAndPartsNameTheLocalesSeparators) {
  const NumberFormatter a = build_number_formatter(tagged("de-DE"));
  const NumberFormatter b = build_number_formatter(tagged("de-DE"));
  EXPECT_NE(a.serial, b.serial);
  EXPECT_NE(a.serial, 0u);
  const NumberParts parts = format_number_parts(a, {Decimal::Sign::Negative, "1234567.5"});
  EXPECT_EQ(parts, (NumberParts{"-", "1.234.567,5", "1", ".", ","}));
}

}  // namespace
}  // namespace tessaphon::i18n
