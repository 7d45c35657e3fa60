#pragma once
// Counted texts in the plural form that a language's rules choose, with the count written in
// the format locale.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::i18n {

class CatalogSet;

// The "@plural" form for `count` found along the language's fallback chain, else the English
// `one` (count 1) or `other` form; "{n}" is filled with the number. Never fails.
std::string i18n_plural_text(const CatalogSet& set, std::size_t language, std::uint64_t count,
                             std::string_view one, std::string_view other);

// The form for `count` in the language's catalogues, without filling; none when no catalogue of
// the chain has a usable row.
std::optional<std::string_view> find_plural_form(const CatalogSet& set, std::size_t language,
                                                 std::uint64_t count, std::string_view row_key);

}  // namespace tessaphon::i18n
