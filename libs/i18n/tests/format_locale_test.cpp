#include "tessaphon/i18n/format_locale.hpp"

#include <gtest/gtest.h>

#include "tessaphon/base/testing/scoped_env_var.hpp"

namespace tessaphon::i18n {
namespace {

using base::testing::ScopedEnvVar;
using M = MeasurementSystem;
using P = PaperSize;
using H = HourCycle;

TEST(FormatLocale, ParsesPosixNamesAndLanguageTags) {
  struct Case {
    const char* text;
    const char* numeric_tag;
    const char* time_tag;
    M measurement;
    P paper;
    H hour_cycle;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"EN", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"english", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"de_DE@euro", "de-DE", "de-DE", M::Metric, P::A4, H::NotGiven},
      {"fr_CA", "fr-CA", "fr-CA", M::Metric, P::UsLetter, H::NotGiven},
      {"es_MX", "es-MX", "es-MX", M::Metric, P::UsLetter, H::NotGiven},
      {"my_MM", "my-MM", "my-MM", M::UsCustomary, P::A4, H::NotGiven},
      {"en_GB", "en-GB", "en-GB", M::Metric, P::A4, H::NotGiven},
      {"xx", "xx", "xx", M::Metric, P::A4, H::NotGiven},
      {"sr_RS@latin", "sr-Latn-RS", "sr-Latn-RS", M::Metric, P::A4, H::NotGiven},
      {"sr_Cyrl_RS@latin", "sr-Latn-RS", "sr-Latn-RS", M::Metric, P::A4, H::NotGiven},
      {"uz_UZ@cyrillic", "uz-Cyrl-UZ", "uz-Cyrl-UZ", M::Metric, P::A4, H::NotGiven},
      {"fr@ latin", "fr", "fr", M::Metric, P::A4, H::NotGiven},
      {"EN_us", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"sr_latn_rs", "sr-Latn-RS", "sr-Latn-RS", M::Metric, P::A4, H::NotGiven},
      {"es_419", "es-419", "es-419", M::Metric, P::A4, H::NotGiven},
      {"fr_FRA", "fr", "fr", M::Metric, P::A4, H::NotGiven},
      {"fr-1234", "fr", "fr", M::Metric, P::A4, H::NotGiven},
      {"fr__FR", "fr-FR", "fr-FR", M::Metric, P::A4, H::NotGiven},
      {"-fr", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"fr-Latn-Cyrl", "fr-Latn", "fr-Latn", M::Metric, P::A4, H::NotGiven},
      {"fr-FR-Latn", "fr-FR", "fr-FR", M::Metric, P::A4, H::NotGiven},
      {"ca-ES-valencia", "ca-ES", "ca-ES", M::Metric, P::A4, H::NotGiven},
      {"en-US-u-hc-h23", "en-US", "en-US", M::UsCustomary, P::UsLetter, H::TwentyFour},
      {"en-GB-u-hc-h11", "en-GB", "en-GB", M::Metric, P::A4, H::Twelve},
      {"en-GB-u-hc-h25", "en-GB", "en-GB", M::Metric, P::A4, H::NotGiven},
      {"en-US-u-ms-metric", "en-US", "en-US", M::Metric, P::UsLetter, H::NotGiven},
      {"en-GB-u-ms-ussystem", "en-GB", "en-GB", M::UsCustomary, P::A4, H::NotGiven},
      {"en-US-u-rg-gbzzzz", "en-GB", "en-GB", M::Metric, P::A4, H::NotGiven},
      {"fr_FR@rg=uszzzz", "fr-US", "fr-US", M::UsCustomary, P::UsLetter, H::NotGiven},
      {"de@rg=ch", "de", "de", M::Metric, P::A4, H::NotGiven},
      {"fr@rg=12zzzz", "fr", "fr", M::Metric, P::A4, H::NotGiven},
      {"de-DE-u-nu-arab", "de-DE-u-nu-arab", "de-DE-u-nu-arab", M::Metric, P::A4, H::NotGiven},
      {"en_US@calendar=buddhist", "en-US", "en-US-u-ca-buddhist", M::UsCustomary, P::UsLetter,
       H::NotGiven},
      {"en-US-u-ca-buddhist-nu-thai", "en-US-u-nu-thai", "en-US-u-nu-thai-ca-buddhist",
       M::UsCustomary, P::UsLetter, H::NotGiven},
      {"en_US@calendar=gregorian;numbers=latn;hours=h23", "en-US-u-nu-latn", "en-US-u-nu-latn",
       M::UsCustomary, P::UsLetter, H::NotGiven},
      {"fr-FR-u-ca-islamic-civil", "fr-FR", "fr-FR-u-ca-islamic", M::Metric, P::A4, H::NotGiven},
      {"fr_FR@calendar=islamic-civil", "fr-FR", "fr-FR", M::Metric, P::A4, H::NotGiven},
      {"fr-FR-u-ca-ja", "fr-FR", "fr-FR", M::Metric, P::A4, H::NotGiven},
      {"fr@numbers=thai;nu=arab", "fr-u-nu-arab", "fr-u-nu-arab", M::Metric, P::A4, H::NotGiven},
      {"fr@nu=arab;numbers=thai", "fr-u-nu-thai", "fr-u-nu-thai", M::Metric, P::A4, H::NotGiven},
      {"fr-FR-u-nu-arab@numbers=thai", "fr-FR-u-nu-thai", "fr-FR-u-nu-thai", M::Metric, P::A4,
       H::NotGiven},
      {"fr@ca=islamic;calendar=buddhist", "fr", "fr-u-ca-islamic", M::Metric, P::A4, H::NotGiven},
      {"fr-u-ca-buddhist@calendar=islamic", "fr", "fr-u-ca-buddhist", M::Metric, P::A4,
       H::NotGiven},
      {"fr@calendar=x;calendar=islamic", "fr", "fr-u-ca-islamic", M::Metric, P::A4, H::NotGiven},
      // The 65th character is cut: the numbering system reads "ara".
      {"fr_FR@x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;x;nu=arab", "fr-FR-u-nu-ara",
       "fr-FR-u-nu-ara", M::Metric, P::A4, H::NotGiven},
  };
  for (const auto& c : cases) {
    const FormatLocale record = parse_format_locale(c.text);
    EXPECT_EQ(record.numeric_tag, c.numeric_tag) << c.text;
    EXPECT_EQ(record.time_tag, c.time_tag) << c.text;
    EXPECT_EQ(record.measurement_system, c.measurement) << c.text;
    EXPECT_EQ(record.paper_size, c.paper) << c.text;
    EXPECT_EQ(record.hour_cycle, c.hour_cycle) << c.text;
    EXPECT_FALSE(record.decimal_separator.has_value()) << c.text;
  }
}

TEST(FormatLocale, CAndPosixGiveTheirOwnSeparators) {
  for (const char* text : {"C", "POSIX", "C.UTF-8", "POSIX@euro", "C@hc=h23", " c "}) {
    const FormatLocale record = parse_format_locale(text);
    EXPECT_EQ(record.numeric_tag, "en-US") << text;
    EXPECT_EQ(record.measurement_system, M::Metric) << text;
    EXPECT_EQ(record.paper_size, P::A4) << text;
    EXPECT_EQ(record.hour_cycle, H::NotGiven) << text;
    EXPECT_EQ(record.decimal_separator, U'.') << text;
    EXPECT_EQ(record.group_separator, GroupSeparator(NoGrouping{})) << text;
  }
  EXPECT_FALSE(is_c_or_posix_locale("C_US"));
  EXPECT_TRUE(is_c_or_posix_locale("posix"));
}

struct Environment {
  const char* lc_all = nullptr;
  const char* lang = nullptr;
  const char* language = nullptr;
  const char* lc_messages = nullptr;
  const char* lc_numeric = nullptr;
  const char* lc_time = nullptr;
  const char* lc_paper = nullptr;
  const char* lc_measurement = nullptr;
};

FormatLocale record_under(const Environment& env) {
  ScopedEnvVar a("LC_ALL", env.lc_all), b("LANG", env.lang), c("LANGUAGE", env.language),
      d("LC_MESSAGES", env.lc_messages), e("LC_NUMERIC", env.lc_numeric),
      f("LC_TIME", env.lc_time), g("LC_PAPER", env.lc_paper),
      h("LC_MEASUREMENT", env.lc_measurement);
  return format_locale_from_environment();
}

TEST(FormatLocale, CategoriesFollowTheirVariablesUnlessLcAllIsSet) {
  Environment all;
  all.lc_all = "de_CH.UTF-8";
  all.lc_numeric = "en_US.UTF-8";
  EXPECT_EQ(record_under(all).numeric_tag, "de-CH");

  Environment mixed;
  mixed.lang = "en_US.UTF-8";
  mixed.lc_numeric = "de_DE.UTF-8";
  mixed.lc_paper = "en_GB.UTF-8";
  const FormatLocale record = record_under(mixed);
  EXPECT_EQ(record.numeric_tag, "de-DE");
  EXPECT_EQ(record.time_tag, "en-US");
  EXPECT_EQ(record.measurement_system, M::UsCustomary);
  EXPECT_EQ(record.paper_size, P::A4);

  Environment c_lang;
  c_lang.lang = "C";
  c_lang.language = "fr_FR.UTF-8:de";
  EXPECT_EQ(record_under(c_lang).numeric_tag, "fr-FR");  // from the preferred list

  Environment blank_time;
  blank_time.lang = "de_DE.UTF-8";
  blank_time.lc_time = "  ";
  blank_time.lc_all = " ";
  EXPECT_EQ(record_under(blank_time).time_tag, "de-DE");

  Environment nothing;
  EXPECT_EQ(record_under(nothing), parse_format_locale(""));
}

}  // namespace
}  // namespace tessaphon::i18n
