#pragma once
// CLDR plural categories and the rules that choose one for a count.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::i18n {

enum class PluralCategory : std::uint8_t { Zero = 0, One = 1, Two = 2, Few = 3, Many = 4, Other = 5 };

// The CLDR keyword of a category: "zero", "one", "two", "few", "many", "other".
std::string_view plural_category_name(PluralCategory category);

// One optional CLDR rule for each of zero, one, two, few and many; "other" needs none.
class PluralRules {
 public:
  // Nothing when a rule text does not parse.
  static std::optional<PluralRules> from_rules(std::array<std::optional<std::string>, 5> rules);
  // The CLDR rules of the locale data for `tag`; nothing when the data has none.
  static std::optional<PluralRules> for_language(std::string_view tag);

  const std::array<std::optional<std::string>, 5>& rules() const { return rules_; }
  // The first category from zero to many whose rule holds for the integer `count`, else other.
  PluralCategory category_of(std::uint64_t count) const;

  struct Compiled;

 private:
  std::array<std::optional<std::string>, 5> rules_;
  std::shared_ptr<const Compiled> compiled_;  // one compiled rule per present category
};

// The categories that the locale data defines for `tag`, in code order (zero first, other last):
// the order in which a catalogue of that language writes its plural forms.
std::vector<PluralCategory> plural_categories_for_language(std::string_view tag);

}  // namespace tessaphon::i18n
