#include "tessaphon/i18n/host_translators.hpp"

#include "tessaphon/i18n/catalog_set.hpp"
#include "tessaphon/i18n/plural.hpp"

namespace tessaphon::i18n {

Translator translator_for_catalog_set(std::shared_ptr<const CatalogSet> set, std::size_t language) {
  Translator translator;
  translator.core = std::make_shared<TranslatorCore>(
      [set, language](const MessageKey& key) { return catalog_lookup(*set, language, key); });
  translator.plural = std::make_shared<const PluralFunction>(
      [set, language](std::string_view, std::uint64_t count, std::string_view one,
                      std::string_view other) -> std::optional<std::string> {
        return i18n_plural_text(*set, language, count, one, other);
      });
  translator.serial = next_object_serial();
  return translator;
}

std::optional<std::string> words_lookup(std::span<const WordEntry> words,
                                        const TranslatorCore* base, const MessageKey& key) {
  for (auto entry = words.rbegin(); entry != words.rend(); ++entry) {
    if (entry->key == key) return entry->text;
  }
  // The base's own cache is bypassed; the new core caches the answer itself.
  if (base) return base->lookup()(key);
  return std::nullopt;
}

Translator translator_with_words(const Translator& base, std::span<const WordEntry> words) {
  Translator translator;
  translator.core = std::make_shared<TranslatorCore>(
      [list = std::vector<WordEntry>(words.begin(), words.end()),
       base_core = base.core](const MessageKey& key) {
        return words_lookup(list, base_core.get(), key);
      });
  translator.plural = base.plural;
  translator.serial = next_object_serial();
  return translator;
}

}  // namespace tessaphon::i18n
