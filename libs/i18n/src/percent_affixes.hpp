#pragma once
#include <string_view>

namespace tessaphon::i18n {

struct PercentAffixes {
  std::string_view prefix;
  std::string_view suffix;
};

// The affixes of a percentage for `tag` (cut at its last "-" until a row matches), by whether the
// locale writes Latin or native digits; nothing before and "%" after when no row matches.
PercentAffixes percent_affixes(std::string_view tag, bool latin_digits);

}  // namespace tessaphon::i18n
