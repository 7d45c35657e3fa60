#pragma once
// Choosing the catalogue language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::i18n {

struct LocaleCatalog;

// The language index of a catalogue set, negotiated once; concurrent first callers wait.
struct NegotiatedLanguage {
  std::once_flag once;
  std::size_t index = 0;
};

// The index in `cell`, computed from the environment on the first call; 0 (the source language)
// when nothing matches.
std::size_t negotiate_language_index(std::span<const LocaleCatalog> locales,
                                     NegotiatedLanguage& cell);

// The raw locale preferences: LANGUAGE's pieces, then LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> locale_candidates();

// The index of the first eligible catalogue that one of the candidate's tags names.
std::optional<std::size_t> match_locale_candidate(std::span<const LocaleCatalog> locales,
                                                  std::string_view candidate);

// Lower-case fallback tags, best first: "zh_TW" gives zh-tw, zh-hant, zh.
std::vector<std::string> expand_locale_tag(std::string_view text);

// The script a language is written in within a region when it differs from its usual one.
std::optional<std::string_view> likely_script(std::string_view language, std::string_view region);

}  // namespace tessaphon::i18n
