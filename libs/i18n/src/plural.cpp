#include "tessaphon/i18n/plural.hpp"

#include <algorithm>

#include "tessaphon/i18n/catalog_set.hpp"
#include "tessaphon/i18n/placeholders.hpp"

namespace tessaphon::i18n {
namespace {

std::size_t form_position(const std::vector<PluralCategory>& categories, PluralCategory wanted) {
  for (const PluralCategory candidate : {wanted, PluralCategory::Few}) {
    const auto found = std::find(categories.begin(), categories.end(), candidate);
    if (found != categories.end()) return static_cast<std::size_t>(found - categories.begin());
  }
  return categories.empty() ? 0 : categories.size() - 1;
}

// The piece at `position` of the "|"-separated forms, without splitting them all.
std::optional<std::string_view> nth_form(std::string_view forms, std::size_t position) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < position; ++i) {
    const std::size_t bar = forms.find('|', start);
    if (bar == std::string_view::npos) return std::nullopt;
    start = bar + 1;
  }
  const std::size_t end = forms.find('|', start);
  return forms.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

std::optional<std::string_view> find_plural_form(const CatalogSet& set, std::size_t language,
                                                 std::uint64_t count, std::string_view row_key) {
  const auto locales = set.locales();
  if (language >= locales.size()) return std::nullopt;
  for (const std::size_t index : locales[language].fallbacks) {
    if (index >= locales.size()) continue;
    const LocaleCatalog& catalog = locales[index];
    const CompiledCatalog& compiled = compiled_catalog(catalog);
    const auto rows = compiled.contexts.find(std::string_view("@plural"));
    if (rows == compiled.contexts.end()) continue;
    const auto row = rows->second.find(row_key);
    if (row == rows->second.end()) continue;
    // A row is only read with the rules of its own locale.
    if (!catalog.plural_rules) continue;
    const PluralCategory category = catalog.plural_rules->category_of(count);
    if (auto form = nth_form(row->second, form_position(catalog.plural_categories, category)))
      return form;
  }
  return std::nullopt;
}

std::string i18n_plural_text(const CatalogSet& set, std::size_t language, std::uint64_t count,
                             std::string_view one, std::string_view other) {
  const auto formatter = set.number_formatter();
  const std::string number = i18n_format_number(*formatter, decimal_from_count(count));
  std::string row_key;
  row_key.reserve(one.size() + other.size() + 1);
  row_key.append(one).append("|").append(other);
  const std::string_view template_text =
      find_plural_form(set, language, count, row_key).value_or(count == 1 ? one : other);
  // Wrapped left to right so the digits keep their order inside right-to-left text; a template
  // without right-to-left text unwraps it again.
  const std::string wrapped = bidi_isolate(IsolateOpener::Lri, number);
  const PlaceholderArg args[] = {{"n", wrapped}};
  std::string text = i18n_fill_placeholders(template_text, args);
  if (language == kPseudoLanguage) return pseudo_mark(text);
  return text;
}

}  // namespace tessaphon::i18n
