#include "tessaphon/i18n/catalog_set.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tessaphon/i18n/host_translators.hpp"
#include "tessaphon/i18n/placeholders.hpp"
#include "tessaphon/i18n/plural.hpp"

namespace tessaphon::i18n {
namespace {

using C = PluralCategory;

LocaleCatalog catalogue(std::string tag, std::vector<std::size_t> fallbacks, std::string common,
                        std::size_t forms = 2) {
  LocaleCatalog catalog;
  catalog.tag = std::move(tag);
  catalog.fallbacks = std::move(fallbacks);
  catalog.common_text = std::move(common);
  catalog.plural_form_count = forms;
  catalog.auto_select = true;
  return catalog;
}

LocaleCatalog with_rules(LocaleCatalog catalog, std::string_view language,
                         std::vector<PluralCategory> categories) {
  catalog.plural_rules = PluralRules::for_language(language);
  catalog.plural_categories = std::move(categories);
  return catalog;
}

const std::string kArabicForms =
    "\xD8\xB5\xD9\x81\xD8\xB1 {n}|\xD9\x88\xD8\xA7\xD8\xAD\xD8\xAF {n}|\xD8\xA7\xD8\xAB\xD9\x86"
    "\xD8\xA7\xD9\x86 {n}|\xD9\x82\xD9\x84\xD9\x8A\xD9\x84 {n}|\xD9\x83\xD8\xAB\xD9\x8A\xD8\xB1 "
    "{n}|\xD8\xA2\xD8\xAE\xD8\xB1 {n}";

// en 0, pseudo 1, fr 2, fr-CA 3 (falls back to fr), xx 4 (no rules, falls back to fr), pl 5,
// ar 6, de 7 (whose chain starts with fr).
std::shared_ptr<CatalogSet> make_set() {
  std::vector<LocaleCatalog> list;
  list.push_back(catalogue("en", {0}, ""));
  list.push_back(catalogue("pseudo", {}, ""));
  list.push_back(with_rules(catalogue("fr", {2},
                                      "@plural\t{n} file|{n} files\t{n} fichier|{n} fichiers\n"
                                      "@id\tcommon.ok\tD'accord\n"
                                      "\tOK\tOK fr\n"
                                      "\tCancel\tAnnuler\n"
                                      "\tSame\tSame\n"
                                      "@id\tcommon.close\tFermer (id)\n"),
                            "fr", {C::One, C::Other}));
  list.push_back(with_rules(catalogue("fr-CA", {3, 2},
                                      "@plural\t{n} file|{n} files\t{n} fichier (CA)\n"
                                      "\tClose\tFermer (CA)\n",
                                      1),
                            "fr", {C::One, C::Other}));
  list.push_back(catalogue("xx", {4, 99, 2}, "@plural\t{n} file|{n} files\tx {n}|y {n}\n"));
  list.push_back(with_rules(
      catalogue("pl", {5},
                "@plural\t{n} file|{n} files\t{n} plik|{n} pliki|{n} plik\xC3\xB3w|{n} pliku\n", 4),
      "pl", {C::One, C::Few, C::Many, C::Other}));
  list.push_back(with_rules(catalogue("ar", {6}, "@plural\t{n} file|{n} files\t" + kArabicForms,
                                      6),
                            "ar", {C::Zero, C::One, C::Two, C::Few, C::Many, C::Other}));
  list.push_back(catalogue("de", {2, 7}, "\tMenu\tMen\xC3\xBC\n@id\tcommon.ok\tOK de\n"));
  return std::make_shared<CatalogSet>(std::move(list));
}

std::string number(const CatalogSet& set, std::uint64_t count) {
  return i18n_format_number(*set.number_formatter(), decimal_from_count(count));
}

TEST(CatalogSet, LooksUpByIdThenSourceAlongTheChain) {
  const auto set = make_set();
  struct Case {
    std::size_t language;
    MessageKey key;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {2, {"common.ok", "OK", ""}, "D'accord"},     // "@id" beats the source row
      {2, {"", "OK", ""}, "OK fr"},
      {7, {"common.ok", "OK", ""}, "D'accord"},     // fr comes first in de's chain
      {7, {"", "Menu", ""}, "Men\xC3\xBC"},
      {3, {"common.close", "Close", ""}, "Fermer (CA)"},  // a source row of the first catalogue
                                                          // beats an "@id" row of the second
      {2, {"", "Same", ""}, std::nullopt},          // equal to its source
      {2, {"", "Cancel", "dialog"}, std::nullopt},  // a context never falls back to ""
      {2, {"", "Missing", ""}, std::nullopt},
      {42, {"common.ok", "OK", ""}, std::nullopt},
      {4, {"", "Cancel", ""}, "Annuler"},           // an out-of-range fallback is passed over
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalog_lookup(*set, c.language, c.key), c.found) << c.key.source << " " << c.language;
}

TEST(CatalogSet, PseudoLanguageMarksEveryLineOnce) {
  const auto set = make_set();
  struct Case {
    const char* source;
    const char* marked;
  };
  const Case cases[] = {
      {"OK", "\xE2\x9F\xA6OK\xE2\x9F\xA7"},
      {"a\nb", "\xE2\x9F\xA6" "a\xE2\x9F\xA7\n\xE2\x9F\xA6" "b\xE2\x9F\xA7"},
      {"a\n", "\xE2\x9F\xA6" "a\xE2\x9F\xA7\n\xE2\x9F\xA6\xE2\x9F\xA7"},
      {"a\r\nb", "\xE2\x9F\xA6" "a\r\xE2\x9F\xA7\n\xE2\x9F\xA6" "b\xE2\x9F\xA7"},
      {"", "\xE2\x9F\xA6\xE2\x9F\xA7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pseudo_mark(c.source), c.marked);
    EXPECT_EQ(catalog_lookup(*set, kPseudoLanguage, {"id", c.source, ""}), c.marked);
  }
  EXPECT_EQ(set->pseudo_text_cached("OK").data(), set->pseudo_text_cached("OK").data());
}

TEST(PluralText, TakesTheLanguagesFormAlongTheChain) {
  const auto set = make_set();
  struct Case {
    std::size_t language;
    std::uint64_t count;
    std::string text;  // "#" stands for the count as the format locale writes it
  };
  const std::string lri(kLri), pdi(kPdi);
  const Case cases[] = {
      {0, 1, "# file"},  // no row: the English forms
      {0, 0, "# files"},
      {0, 1000, "# files"},
      {2, 0, "# fichier"},  // French "one" covers 0 and 1
      {2, 1, "# fichier"},
      {2, 2, "# fichiers"},
      {2, 1000000, "# fichiers"},  // "many" is not listed: the last form
      {3, 1, "# fichier (CA)"},
      {3, 2, "# fichiers"},  // fr-CA has too few forms for "other": fr answers
      {4, 2, "# fichiers"},  // xx has the row but no rules
      {5, 1, "# plik"},
      {5, 2, "# pliki"},
      {5, 5, "# plik\xC3\xB3w"},
      {5, 22, "# pliki"},
      {5, 12, "# plik\xC3\xB3w"},
      {6, 3, "\xD9\x82\xD9\x84\xD9\x8A\xD9\x84 " + lri + "#" + pdi},
      {42, 2, "# files"},
      {kPseudoLanguage, 2, "\xE2\x9F\xA6# files\xE2\x9F\xA7"},
      {kPseudoLanguage, 1, "\xE2\x9F\xA6# file\xE2\x9F\xA7"},
  };
  for (const auto& c : cases) {
    std::string expected = c.text;
    expected.replace(expected.find('#'), 1, number(*set, c.count));
    EXPECT_EQ(i18n_plural_text(*set, c.language, c.count, "{n} file", "{n} files"), expected)
        << c.language << " " << c.count;
  }
}

TEST(PluralText, CategoriesFallBackToFewThenTheLastForm) {
  LocaleCatalog only_few = with_rules(
      catalogue("pl", {0}, "@plural\t{n} a|{n} b\tfew {n}|last {n}\n"), "pl", {C::Few, C::Other});
  std::vector<LocaleCatalog> list;
  list.push_back(std::move(only_few));
  const CatalogSet set(std::move(list));
  // 5 is "many" in Polish, which the list lacks: the form for few is taken.
  EXPECT_EQ(i18n_plural_text(set, 0, 5, "{n} a", "{n} b"), "few " + number(set, 5));
  // 1 is "one", also missing: few again.
  EXPECT_EQ(i18n_plural_text(set, 0, 1, "{n} a", "{n} b"), "few " + number(set, 1));
}

TEST(CatalogSet, SharesOneFormatterAndHandsOutFreshSerials) {
  const auto set = make_set();
  std::shared_ptr<const NumberFormatter> seen[4];
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&] { slot = set->number_formatter(); });
  for (auto& thread : threads) thread.join();
  for (const auto& formatter : seen) EXPECT_EQ(formatter.get(), seen[0].get());
  EXPECT_EQ(catalog_time_context(*set).get(), catalog_time_context(*set).get());

  const auto fresh = make_set();
  const std::uint64_t numbers = fresh->number_formatter()->serial;
  const std::uint64_t times = fresh->time_context()->serial;
  const std::uint64_t translator = translator_for_catalog_set(fresh, 2).serial;
  EXPECT_NE(numbers, times);
  EXPECT_NE(times, translator);
  EXPECT_NE(numbers, translator);
  EXPECT_EQ(fresh->time_context()->time_tag, format_locale().time_tag);
}

TEST(HostTranslators, CatalogueTranslatorsTranslateAndCountWithTheSet) {
  const auto set = make_set();
  const Translator french = translator_for_catalog_set(set, 2);
  const Translator again = translator_for_catalog_set(set, 2);
  EXPECT_NE(french.serial, again.serial);
  EXPECT_NE(french.core, again.core);
  EXPECT_EQ(*i18n_text_cached(french, {"common.ok", "OK", ""}), "D'accord");
  const CountedMessage files{{"files", "{n} files", ""}, "{n} file"};
  EXPECT_EQ(i18n_translate_counted(french, files, 2, "ignored"), number(*set, 2) + " fichiers");
  EXPECT_EQ(i18n_text_cached(translator_for_catalog_set(set, 99), {"common.ok", "OK", ""}),
            nullptr);
}

TEST(HostTranslators, WordsOverrideTheBaseForTheirKeysOnly) {
  const auto set = make_set();
  const Translator base = translator_for_catalog_set(set, 2);
  const std::vector<WordEntry> words = {
      {{"common.ok", "OK", ""}, "Oui"},
      {{"common.ok", "OK", ""}, "Bien"},            // the later entry wins
      {{"common.ok", "OK", "dialog"}, "Dialogue"},  // another context: another key
  };
  const Translator worded = translator_with_words(base, words);
  EXPECT_EQ(*i18n_text_cached(worded, {"common.ok", "OK", ""}), "Bien");
  EXPECT_EQ(*i18n_text_cached(worded, {"", "Cancel", ""}), "Annuler");  // the base answers
  EXPECT_EQ(i18n_text_cached(worded, {"", "Missing", ""}), nullptr);
  const CountedMessage files{{"files", "{n} files", ""}, "{n} file"};
  EXPECT_EQ(i18n_translate_counted(worded, files, 1, "1"),
            i18n_translate_counted(base, files, 1, "1"));
  EXPECT_EQ(worded.plural, base.plural);

  const Translator over_empty = translator_with_words(Translator{}, words);
  EXPECT_EQ(*i18n_text_cached(over_empty, {"common.ok", "OK", ""}), "Bien");
  EXPECT_EQ(i18n_text_cached(over_empty, {"", "Cancel", ""}), nullptr);
  EXPECT_EQ(over_empty.plural, nullptr);
}

}  // namespace
}  // namespace tessaphon::i18n
