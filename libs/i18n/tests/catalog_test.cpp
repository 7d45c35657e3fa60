#include "tessaphon/i18n/catalog.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tessaphon/log/capture.hpp"

namespace tessaphon::i18n {
namespace {

LocaleCatalog french(std::string common, std::string app = {}) {
  LocaleCatalog catalog;
  catalog.tag = "fr";
  catalog.common_text = std::move(common);
  catalog.app_text = std::move(app);
  catalog.plural_form_count = 2;
  return catalog;
}

std::vector<std::string> warnings(const log::CaptureLogger* capture) {
  std::vector<std::string> out;
  for (const auto& record : capture->records()) {
    if (record.target == "tessaphon_i18n" && record.level == log::Level::Warn)
      out.push_back(record.message);
  }
  return out;
}

TEST(Catalog, ReportsEveryRefusedRowWithItsLineAndOneWarning) {
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  // Comments, blank lines and CRLF endings all count as lines.
  const std::string text =
      "# comment\r\n"
      "\r\n"
      "\tOK\tD'accord\r\n"
      " # not a comment\r\n"
      "\tSave\tSauver\textra\n"
      "\tSave\tEn\x01registrer\n"
      "\tSave\\\tSauver\n"
      "\tQuit\tQuitter\\x\n"
      "\tEmpty\t\n"
      "@ctx\tA\tB\n"
      "\tClose {tab}\tFermer\n"
      "\tOpen\xE2\x80\xA6\tOuvrir\n"
      "@plural\t{n} file\t{n} fichier\n"
      "@plural\t{n} file|files\ta|b\n"
      "@plural\t{n} file|{n} files\t{n} a\n"
      "@plural\t{n} file|{n} files\t{n} a|b\n"
      "@msg\t{a}{b}\t{a}{b}\n"
      "\tOK\tOK encore\n"
      "\tLast\tDernier";  // no final line feed
  const auto catalog = french(text);
  const auto& compiled = compiled_catalog(catalog);
  const std::vector<std::string> expected = {
      "fr/common: line 4: 1 columns; expected 3",
      "fr/common: line 5: 4 columns; expected 3",
      "fr/common: line 6: invisible character in the row",
      "fr/common: line 7: trailing backslash",
      "fr/common: line 8: unknown escape \\x",
      "fr/common: line 9: empty source text or translation",
      "fr/common: line 10: unknown reserved context @ctx",
      "fr/common: line 11: placeholders differ from the source text",
      "fr/common: line 12: trailing \xE2\x80\xA6 differs from the source text",
      "fr/common: line 13: plural source text must be one|other",
      "fr/common: line 14: plural source forms must be nonempty with the same placeholders",
      "fr/common: line 15: expected 2 nonempty plural forms",
      "fr/common: line 16: plural form placeholders differ from the source text",
      "fr/common: line 17: unmatchable message template",
      "fr/common: line 18: defined twice (same context and source text); the first is kept",
  };
  EXPECT_EQ(compiled.issues, expected);
  std::vector<std::string> expected_warnings;
  for (const auto& issue : expected)
    expected_warnings.push_back("translation catalog: " + issue + "; row skipped");
  EXPECT_EQ(warnings(capture), expected_warnings);
  const auto& plain = compiled.contexts.at("");
  EXPECT_EQ(plain.at("OK"), "D'accord");
  EXPECT_EQ(plain.at("Last"), "Dernier");
  EXPECT_EQ(plain.size(), 2u);
  EXPECT_EQ(compiled.contexts.size(), 1u);
}

TEST(Catalog, ByteOrderMarkIsSkippedAndAloneCompilesToNothing) {
  const auto with_row = french("\xEF\xBB\xBF\tOK\tD'accord\n");
  EXPECT_EQ(compiled_catalog(with_row).contexts.at("").at("OK"), "D'accord");
  EXPECT_TRUE(compiled_catalog(with_row).issues.empty());

  const auto mark_only = french("\xEF\xBB\xBF");
  EXPECT_TRUE(compiled_catalog(mark_only).contexts.empty());
  EXPECT_TRUE(compiled_catalog(mark_only).issues.empty());
}

TEST(Catalog, AppOverridesCommonSilentlyAndContextsStayApart) {
  auto* capture = log::capture_logger();
  const auto catalog = french(
      "\tOpen\tOuvrir\nmenu\tOpen\tOuvrir (menu)\n@msg\tSaved {{x}}\tEnregistr\xC3\xA9 {{x}}\n",
      "\tOpen\tOuvrir l'app\n@msg\tSaved\tEnregistr\xC3\xA9\n");
  const auto& compiled = compiled_catalog(catalog);
  EXPECT_TRUE(compiled.issues.empty());
  EXPECT_TRUE(warnings(capture).empty());
  EXPECT_EQ(compiled.contexts.at("").at("Open"), "Ouvrir l'app");
  EXPECT_EQ(compiled.contexts.at("menu").at("Open"), "Ouvrir (menu)");
  EXPECT_EQ(compiled.messages.at("Saved {x}"), "Enregistr\xC3\xA9 {{x}}");
  EXPECT_EQ(compiled.messages.at("Saved"), "Enregistr\xC3\xA9");
  EXPECT_TRUE(compiled.templates.empty());
  EXPECT_EQ(compiled.contexts.at("@msg").size(), 2u);
}

TEST(Catalog, MessageTemplatesTakeTemplateOrder) {
  const auto catalog = french(
      "@msgplural\t{n} file|{n} files\t{n} fichier|{n} fichiers\n"
      "@msg\tSaved {name}\t{name} enregistr\xC3\xA9\n"
      "@msg\tSaved {name} to {path}\t{name} enregistr\xC3\xA9 dans {path}\n",
      "@msg\tSaved {name}\tSauv\xC3\xA9 : {name}\n");
  const auto& templates = compiled_catalog(catalog).templates;
  std::vector<std::string> sources;
  for (const auto& t : templates) sources.push_back(t.source);
  EXPECT_EQ(sources, (std::vector<std::string>{"Saved {name} to {path}", "Saved {name}",
                                               "{n} files", "{n} file"}));
  // The template of "app" replaced the one of "common".
  EXPECT_EQ(templates[1].translations, std::vector<std::string>{"Sauv\xC3\xA9 : {name}"});
  const std::vector<std::string> forms = {"{n} fichier", "{n} fichiers"};
  EXPECT_EQ(templates[2].translations, forms);  // each source form holds both translated forms
  EXPECT_EQ(templates[3].translations, forms);
  EXPECT_TRUE(templates[2].plural && templates[3].plural);
}

TEST(Catalog, DuplicateInOneDomainKeepsTheFirstAndNamesTheDomain) {
  auto catalog = french("", "\tOK\tFirst\n\n\tOK\tSecond\n");
  const auto& compiled = compiled_catalog(catalog);
  EXPECT_EQ(compiled.contexts.at("").at("OK"), "First");
  EXPECT_EQ(compiled.issues, std::vector<std::string>{
                                 "fr/app: line 3: defined twice (same context and source text); "
                                 "the first is kept"});
}

TEST(Catalog, ConcurrentFirstLookupsCompileOnce) {
  auto* capture = log::capture_logger();
  const auto catalog = french("\tbad row\n\tOK\tD'accord\n");
  std::vector<std::thread> threads;
  std::vector<const CompiledCatalog*> seen(8);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &compiled_catalog(catalog); });
  for (auto& thread : threads) thread.join();
  for (const auto* compiled : seen) EXPECT_EQ(compiled, seen.front());
  EXPECT_EQ(warnings(capture).size(), 1u);
}

}  // namespace
}  // namespace tessaphon::i18n
