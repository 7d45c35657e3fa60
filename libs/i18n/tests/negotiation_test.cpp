#include "tessaphon/i18n/negotiation.hpp"

#include <gtest/gtest.h>

#include "tessaphon/base/testing/scoped_env_var.hpp"
#include "tessaphon/i18n/catalog.hpp"

namespace tessaphon::i18n {
namespace {

using base::testing::ScopedEnvVar;
using Tags = std::vector<std::string>;

TEST(Negotiation, ExpandsLocaleTextsIntoFallbackTags) {
  struct Case {
    const char* text;
    Tags tags;
  };
  const Case cases[] = {
      {"en_US.UTF-8", {"en-us", "en"}},
      {"EN_us", {"en-us", "en"}},
      {"es_419", {"es-419", "es"}},
      {"de_DE@euro", {"de-de", "de"}},
      {"ja_JP.eucJP", {"ja-jp", "ja"}},
      {"zh", {"zh-hans", "zh"}},
      {"zh_CN.UTF-8", {"zh-cn", "zh-hans", "zh"}},
      {"zh_SG", {"zh-sg", "zh-hans", "zh"}},
      {"zh_TW", {"zh-tw", "zh-hant", "zh"}},
      {"zh_MO", {"zh-mo", "zh-hant", "zh"}},
      {"zh-US", {"zh-us", "zh-hant", "zh"}},
      {"zh-Hant-TW", {"zh-hant-tw", "zh-hant"}},
      {"zh-Hant", {"zh-hant"}},
      {"zh-Hans-TW", {"zh-hans-tw", "zh-hans", "zh"}},
      {"zh_CN@latin", {"zh-latn-cn", "zh-hans", "zh-latn"}},
      {"pt", {"pt", "pt-br"}},
      {"pt_PT", {"pt-pt", "pt", "pt-br"}},
      {"pt_BR", {"pt-br", "pt"}},
      {"pt_BR@latin", {"pt-latn-br", "pt-latn", "pt", "pt-br"}},
      {"sr_RS", {"sr-rs", "sr"}},
      {"sr_RS@latin", {"sr-latn-rs", "sr-latn"}},
      {"sr_Latn_RS", {"sr-latn-rs", "sr-latn"}},
      {"sr_RS@cyrillic", {"sr-cyrl-rs", "sr-cyrl", "sr"}},
      {"sr@latin", {"sr-latn"}},
      {"sr@latin_RS", {"sr"}},
      {"sr_ME", {"sr-me", "sr-latn-me", "sr-latn"}},
      {"pa_PK", {"pa-pk", "pa-arab-pk", "pa-arab"}},
      {"uz_AF", {"uz-af", "uz-arab-af", "uz-arab"}},
      {"sd_IN", {"sd-in", "sd-deva-in", "sd-deva"}},
      {"yue_CN", {"yue-cn", "yue-hans-cn", "yue-hans", "yue"}},
      {"mn_CN", {"mn-cn", "mn"}},
      {"en@cyrillic", {"en-cyrl", "en"}},
      {"en_US.UTF-8@latin", {"en-latn-us", "en-latn", "en"}},
      {"en--us", {"en-us", "en"}},
      {"-en", {"en"}},
      {"en-", {"en"}},
      {"es-ES-u-nu-latn", {"es-es-u-nu-latn", "es-es-u-nu", "es-es-u", "es-es", "es"}},
      {"C", {"c"}},
      {"C.UTF-8", {"c"}},
      {"POSIX", {"posix"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_locale_tag(c.text), c.tags) << c.text;
  EXPECT_EQ(likely_script("zh", "TW"), "hant");
  EXPECT_EQ(likely_script("sd", "356"), std::nullopt);  // three-digit regions never match
}

std::vector<LocaleCatalog> catalogues(std::initializer_list<std::pair<const char*, bool>> tags) {
  std::vector<LocaleCatalog> list;
  for (const auto& [tag, auto_select] : tags) {
    LocaleCatalog catalog;
    catalog.tag = tag;
    catalog.auto_select = auto_select;
    list.push_back(std::move(catalog));
  }
  return list;
}

TEST(Negotiation, MatchesCandidatesAgainstEligibleCatalogues) {
  const auto list = catalogues({{"en", true}, {"pseudo", true}, {"fr", true}, {"pt-BR", true},
                                {"zh-Hans", true}, {"de", false}, {"zh-hant", true}});
  struct Case {
    std::string candidate;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", 2}, {" fr\t", 2},         {"pt", 3},       {"pt_PT", 3},
      {"zh_CN", 4},       {"zh_TW", 6},         {"zh_HK", 6},    {"en_GB", 0},
      {"C", 0},           {"POSIX", 0},         {"de_DE", std::nullopt},
      {"pseudo", std::nullopt},
      {"fr_FR." + std::string(123, 'x'), std::nullopt},  // 129 bytes
      {"  fr_FR." + std::string(122, 'x') + "  ", 2},     // 128 bytes once trimmed
  };
  for (const auto& c : cases)
    EXPECT_EQ(match_locale_candidate(list, c.candidate), c.index) << c.candidate;

  const auto second_is_pseudo = catalogues({{"fr", true}, {"en", true}});
  EXPECT_EQ(match_locale_candidate(second_is_pseudo, "en_US"), std::nullopt);
  EXPECT_EQ(match_locale_candidate({}, "fr"), std::nullopt);
}

struct Environment {
  const char* language = nullptr;
  const char* lc_all = nullptr;
  const char* lc_messages = nullptr;
  const char* lang = nullptr;
};

std::size_t negotiated_under(const Environment& env, std::span<const LocaleCatalog> list) {
  ScopedEnvVar a("LANGUAGE", env.language), b("LC_ALL", env.lc_all),
      c("LC_MESSAGES", env.lc_messages), d("LANG", env.lang);
  NegotiatedLanguage cell;
  return negotiate_language_index(list, cell);
}

TEST(Negotiation, TakesTheFirstCandidateThatMatches) {
  const auto list = catalogues({{"en", true}, {"pseudo", false}, {"fr", true}, {"de", true}});
  EXPECT_EQ(negotiated_under({.lc_all = "C", .lang = "fr_FR.UTF-8"}, list), 0u);
  EXPECT_EQ(negotiated_under({.language = "fr:de", .lc_all = "C"}, list), 2u);
  EXPECT_EQ(negotiated_under({.language = ":de:", .lang = "fr"}, list), 3u);
  EXPECT_EQ(negotiated_under({.lc_messages = "xx_YY", .lang = "de_DE"}, list), 3u);
  EXPECT_EQ(negotiated_under({.lang = "ja_JP"}, list), 0u);
  EXPECT_EQ(negotiated_under({.lang = "fr"}, {}), 0u);

  ScopedEnvVar a("LANGUAGE", ":fr:"), b("LC_ALL", nullptr), c("LC_MESSAGES", "de_DE"),
      d("LANG", "  ");
  EXPECT_EQ(locale_candidates(), (std::vector<std::string>{"fr", "de_DE", "  "}));
}

TEST(Negotiation, KeepsTheFirstAnswerForTheLifeOfTheCell) {
  const auto list = catalogues({{"en", true}, {"pseudo", false}, {"fr", true}, {"de", true}});
  NegotiatedLanguage cell;
  {
    ScopedEnvVar a("LANGUAGE", "fr"), b("LC_ALL", nullptr);
    EXPECT_EQ(negotiate_language_index(list, cell), 2u);
  }
  ScopedEnvVar a("LANGUAGE", "de"), b("LC_ALL", nullptr);
  EXPECT_EQ(negotiate_language_index(list, cell), 2u);
}

}  // namespace
}  // namespace tessaphon::i18n
