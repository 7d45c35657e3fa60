#include "tessaphon/i18n/plural_rules.hpp"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>
#include <unicode/unistr.h>

#include <string>

namespace tessaphon::i18n {

namespace {

constexpr std::string_view kCategoryNames[] = {"zero", "one", "two", "few", "many", "other"};

std::string_view trim_ascii(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

struct PluralRules::Compiled {
  // Each present category gets a rule set of its own ("few: ..."), so a count's category is the
  // first one whose own rule holds, whatever order the locale data would try them in.
  std::array<std::unique_ptr<icu::PluralRules>, 5> rules;
};

std::string_view plural_category_name(PluralCategory category) {
  return kCategoryNames[static_cast<std::size_t>(category)];
}

std::optional<PluralRules> PluralRules::from_rules(
    std::array<std::optional<std::string>, 5> rules) {
  auto compiled = std::make_shared<Compiled>();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (!rules[i]) continue;
    const std::string description =
        std::string(kCategoryNames[i]) + ": " + std::string(trim_ascii(*rules[i]));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rule(
        icu::PluralRules::createRules(icu::UnicodeString::fromUTF8(description), status));
    if (U_FAILURE(status) || !rule) return std::nullopt;
    compiled->rules[i] = std::move(rule);
  }
  PluralRules result;
  result.rules_ = std::move(rules);
  result.compiled_ = std::move(compiled);
  return result;
}

std::optional<PluralRules> PluralRules::for_language(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(std::string(tag), status);
  if (U_FAILURE(status)) return std::nullopt;
  std::unique_ptr<icu::PluralRules> all(icu::PluralRules::forLocale(locale, status));
  if (U_FAILURE(status) || !all) return std::nullopt;
  std::string description;
  all->getRules().toUTF8String(description);
  // "one: i = 1 and v = 0 @integer 1; few: ..." with the sample lists after "@".
  std::array<std::optional<std::string>, 5> rules;
  std::size_t start = 0;
  while (start <= description.size()) {
    std::size_t end = description.find(';', start);
    if (end == std::string::npos) end = description.size();
    const std::string_view item = std::string_view(description).substr(start, end - start);
    start = end + 1;
    const auto colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view keyword = trim_ascii(item.substr(0, colon));
    std::string_view rule = item.substr(colon + 1);
    rule = trim_ascii(rule.substr(0, rule.find('@')));
    for (std::size_t i = 0; i < rules.size(); ++i) {
      if (keyword == kCategoryNames[i] && !rule.empty()) rules[i] = std::string(rule);
    }
  }
  return from_rules(std::move(rules));
}

PluralCategory PluralRules::category_of(std::uint64_t count) const {
  // Rules test the integer only through comparisons with small values and remainders by powers
  // of ten up to a million, so a count beyond what a double holds exactly is moved into range
  // with its low digits kept and its size preserved.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  constexpr std::uint64_t kKeptDigits = 1'000'000'000'000'000;  // 10^15
  if (count >= kExactLimit) count = kKeptDigits + count % kKeptDigits;
  const double n = static_cast<double>(count);
  for (std::size_t i = 0; i < compiled_->rules.size(); ++i) {
    const auto& rule = compiled_->rules[i];
    if (rule && rule->select(n) == icu::UnicodeString(kCategoryNames[i].data(), -1, US_INV))
      return static_cast<PluralCategory>(i);
  }
  return PluralCategory::Other;
}

std::vector<PluralCategory> plural_categories_for_language(std::string_view tag) {
  std::vector<PluralCategory> categories;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(std::string(tag), status);
  if (U_FAILURE(status)) return categories;
  std::unique_ptr<icu::PluralRules> all(icu::PluralRules::forLocale(locale, status));
  if (U_FAILURE(status) || !all) return categories;
  for (std::size_t i = 0; i < std::size(kCategoryNames); ++i) {
    if (all->isKeyword(icu::UnicodeString(kCategoryNames[i].data(), -1, US_INV)))
      categories.push_back(static_cast<PluralCategory>(i));
  }
  return categories;
}

}  // namespace tessaphon::i18n
