#pragma once
// The Translators that a UI host hands to its contexts: one per language of a catalogue set, and
// one that lays the host's own words over another Translator.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/i18n/translator.hpp"

namespace tessaphon::i18n {

class CatalogSet;

// A replacement text the host supplies for one message.
struct WordEntry {
  MessageKey key;
  std::string text;
};

// Any language index is accepted; one beyond the set translates nothing.
Translator translator_for_catalog_set(std::shared_ptr<const CatalogSet> set, std::size_t language);

// The listed messages take the host's texts (a later entry overrides an earlier one); every other
// message asks the base's lookup. Counted texts go to the base's plural function unchanged.
Translator translator_with_words(const Translator& base, std::span<const WordEntry> words);

// The lookup of a word list over an optional base core.
std::optional<std::string> words_lookup(std::span<const WordEntry> words,
                                        const TranslatorCore* base, const MessageKey& key);

}  // namespace tessaphon::i18n
