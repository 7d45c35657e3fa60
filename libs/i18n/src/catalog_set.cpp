#include "tessaphon/i18n/catalog_set.hpp"

namespace tessaphon::i18n {
namespace {

constexpr std::string_view kOpenMark = "\xE2\x9F\xA6";   // MATHEMATICAL LEFT WHITE SQUARE BRACKET
constexpr std::string_view kCloseMark = "\xE2\x9F\xA7";  // MATHEMATICAL RIGHT WHITE SQUARE BRACKET

template <typename T, typename Make>
std::shared_ptr<const T> made_once(std::shared_mutex& mutex, std::shared_ptr<const T>& field,
                                   Make make) {
  {
    std::shared_lock read(mutex);
    if (field) return field;
  }
  std::unique_lock write(mutex);
  if (!field) field = std::make_shared<const T>(make());
  return field;
}

}  // namespace

TimeFormatContext make_time_context(const FormatLocale& locale) {
  TimeFormatContext context;
  context.time_tag = locale.time_tag;
  context.hour_cycle = locale.hour_cycle;
  context.slots = std::make_shared<TimeFormatSlots>();
  context.serial = next_object_serial();
  return context;
}

std::size_t CatalogSet::negotiated_language() const {
  return negotiate_language_index(locales_, negotiated_);
}

std::string_view CatalogSet::pseudo_text_cached(std::string_view source) const {
  std::lock_guard lock(pseudo_mutex_);
  auto found = pseudo_texts_.find(source);
  if (found == pseudo_texts_.end()) {
    std::string marked = pseudo_mark(source);
    marked.shrink_to_fit();
    found = pseudo_texts_.emplace(std::string(source), std::move(marked)).first;
  }
  return found->second;
}

std::shared_ptr<const NumberFormatter> CatalogSet::number_formatter() const {
  return made_once(number_mutex_, number_formatter_,
                   [] { return build_number_formatter(FormatLocale(format_locale()), false); });
}

std::shared_ptr<const TimeFormatContext> CatalogSet::time_context() const {
  return made_once(time_mutex_, time_context_,
                   [] { return make_time_context(FormatLocale(format_locale())); });
}

std::string pseudo_mark(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 6);
  out += kOpenMark;
  for (const char c : text) {
    if (c == '\n') {
      out += kCloseMark;
      out += '\n';
      out += kOpenMark;
    } else {
      out += c;
    }
  }
  out += kCloseMark;
  return out;
}

std::optional<std::string_view> find_catalog_row(const CatalogSet& set, std::size_t language,
                                                 std::span<const ContextSource> pairs) {
  const auto locales = set.locales();
  if (language >= locales.size()) return std::nullopt;
  for (const std::size_t index : locales[language].fallbacks) {
    if (index >= locales.size()) continue;
    const CompiledCatalog& compiled = compiled_catalog(locales[index]);
    if (compiled.contexts.empty()) continue;
    for (const auto& [context, source] : pairs) {
      const auto inner = compiled.contexts.find(context);
      if (inner == compiled.contexts.end()) continue;
      const auto row = inner->second.find(source);
      if (row != inner->second.end()) return row->second;
    }
  }
  return std::nullopt;
}

std::optional<std::string> catalog_lookup(const CatalogSet& set, std::size_t language,
                                          const MessageKey& key) {
  std::optional<std::string_view> found;
  if (language == kPseudoLanguage) {
    found = set.pseudo_text_cached(key.source);
  } else if (!key.id.empty()) {
    const ContextSource pairs[] = {{"@id", key.id}, {"", key.source}};
    found = find_catalog_row(set, language, pairs);
  } else {
    const ContextSource pairs[] = {{key.context, key.source}};
    found = find_catalog_row(set, language, pairs);
  }
  if (!found || *found == key.source) return std::nullopt;
  return std::string(*found);
}

}  // namespace tessaphon::i18n
