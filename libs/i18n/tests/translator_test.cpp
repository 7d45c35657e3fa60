#include "tessaphon/i18n/translator.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <thread>

#include "tessaphon/log/capture.hpp"

namespace tessaphon::i18n {
namespace {

// A translator over a fixed table keyed by source text, counting its lookups.
struct TableTranslator {
  std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>(0);
  Translator translator;

  using Table = std::map<std::string, std::string, std::less<>>;
  explicit TableTranslator(Table table) {
    translator.core = std::make_shared<TranslatorCore>(
        [table = std::move(table), lookups = lookups](const MessageKey& key)
            -> std::optional<std::string> {
          ++*lookups;
          const auto found = table.find(key.source);
          if (found == table.end()) return std::nullopt;
          return found->second;
        });
    translator.serial = next_object_serial();
  }
};

std::vector<log::CapturedRecord> words_warnings(const log::CaptureLogger* capture) {
  std::vector<log::CapturedRecord> out;
  for (const auto& record : capture->records()) {
    if (record.target == "tessaphon_i18n::words") out.push_back(record);
  }
  return out;
}

TEST(Translator, WithoutCoreEverythingIsTheSource) {
  const Translator empty;
  const MessageKey key{"common.ok", "OK", ""};
  EXPECT_EQ(i18n_text_cached(empty, key), nullptr);
  const Translation translation = i18n_translate(empty, key);
  EXPECT_TRUE(translation.is_source());
  EXPECT_EQ(translation.text().data(), key.source.data());  // the source itself, not a copy
  EXPECT_EQ(empty.serial, 0u);
}

TEST(Translator, RefusesTranslationsThatDropASourcePlaceholder) {
  const TableTranslator table({
      {"Close {tab}", "Fermer"},
      {"{caption}:", "{caption} :"},
      {"Plain", "Simple {extra}"},
      {"Reset to default: {value}", "R\xC3\xA9initialiser : {VALUE}"},
      {"Use {} and {two words} and {open", "Utiliser"},
      {"Ligne {n\xC2\xB2}", "Line"},  // a superscript two is a number, so this is a placeholder
      {"Empty", ""},
  });
  struct Case {
    const char* source;
    const char* shown;
  };
  const Case cases[] = {
      {"Close {tab}", "Close {tab}"},
      {"{caption}:", "{caption} :"},
      {"Plain", "Simple {extra}"},
      {"Reset to default: {value}", "Reset to default: {value}"},
      {"Use {} and {two words} and {open", "Utiliser"},
      {"Ligne {n\xC2\xB2}", "Ligne {n\xC2\xB2}"},
      {"Empty", "Empty"},
      {"Missing", "Missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(i18n_translate(table.translator, {"", c.source, ""}).text(), c.shown) << c.source;
  }
}

TEST(Translator, RefusalIsWarnedOncePerMessageAndProcess) {
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  const TableTranslator first(TableTranslator::Table{{"Close {tab}", "Fermer"}});
  const TableTranslator second(TableTranslator::Table{{"Close {tab}", "Schliessen"}});
  const MessageKey key{"tab.close", "Close {tab}", ""};
  EXPECT_EQ(i18n_text_cached(first.translator, key), nullptr);
  EXPECT_EQ(i18n_text_cached(first.translator, key), nullptr);
  EXPECT_EQ(*first.lookups, 1);  // the refusal is cached as none
  EXPECT_EQ(i18n_translate(second.translator, key).text(), "Close {tab}");
  const auto warnings = words_warnings(capture);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].level, log::Level::Warn);
  EXPECT_EQ(warnings[0].message,
            "translation of tab.close ignored: Fermer lacks a placeholder of Close {tab}");
}

TEST(Translator, CacheHitsShareOneStoredText) {
  const TableTranslator table(TableTranslator::Table{{"OK", "D'accord"}});
  const MessageKey key{"common.ok", "OK", ""};
  const SharedText first = i18n_text_cached(table.translator, key);
  const SharedText second = i18n_text_cached(table.translator, key);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, "D'accord");
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(*table.lookups, 1);
  // The same key in another context is another message.
  EXPECT_NE(i18n_text_cached(table.translator, {"common.ok", "OK", "menu"}).get(), first.get());
  EXPECT_EQ(*table.lookups, 2);
}

TEST(Translator, TwoThreadsMissingOneKeyGetOneStoredValue) {
  // Both threads are inside the lookup before either stores, so both translate.
  std::barrier both_looking(2);
  Translator translator;
  std::atomic<int> calls{0};
  translator.core = std::make_shared<TranslatorCore>([&](const MessageKey&) {
    both_looking.arrive_and_wait();
    return std::optional<std::string>("v" + std::to_string(++calls));
  });
  const MessageKey key{"", "Value", ""};
  SharedText results[2];
  std::thread a([&] { results[0] = i18n_text_cached(translator, key); });
  std::thread b([&] { results[1] = i18n_text_cached(translator, key); });
  a.join();
  b.join();
  EXPECT_EQ(calls, 2);
  ASSERT_NE(results[0], nullptr);
  EXPECT_EQ(results[0].get(), results[1].get());
  EXPECT_EQ(i18n_text_cached(translator, key).get(), results[0].get());
}

TEST(Translator, CountedTextsWithoutPluralFunction) {
  const Translator empty;
  const CountedMessage more{{"notice.more", "\xE2\x80\xA6" "and {n} more", ""},
                            "\xE2\x80\xA6" "and {n} more item"};
  EXPECT_EQ(i18n_translate_counted(empty, more, 1, "1"), "\xE2\x80\xA6" "and 1 more item");
  EXPECT_EQ(i18n_translate_counted(empty, more, 0, "0"), "\xE2\x80\xA6" "and 0 more");
  EXPECT_EQ(i18n_translate_counted(empty, more, 2, "2"), "\xE2\x80\xA6" "and 2 more");

  const TableTranslator table(TableTranslator::Table{{"\xE2\x80\xA6" "and {n} more", "\xE2\x80\xA6" "et {n} de plus"}});
  EXPECT_EQ(i18n_translate_counted(table.translator, more, 1, "1"),
            "\xE2\x80\xA6" "et 1 de plus");
}

}  // namespace
}  // namespace tessaphon::i18n
