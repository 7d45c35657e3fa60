#pragma once
// The catalogues a host shares with every UI context: lookups along fallback chains, the pseudo
// language at index 1, and the number and time formatters made once per set.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/i18n/catalog.hpp"
#include "tessaphon/i18n/format_locale.hpp"
#include "tessaphon/i18n/negotiation.hpp"
#include "tessaphon/i18n/number_format.hpp"
#include "tessaphon/i18n/translator.hpp"

namespace tessaphon::i18n {

inline constexpr std::size_t kSourceLanguage = 0;
inline constexpr std::size_t kPseudoLanguage = 1;

// Empty cells that the users of a time context fill on first use.
struct TimeFormatSlots {
  struct Slot {
    std::once_flag once;
    std::shared_ptr<const void> value;
  };
  std::array<Slot, 16> formatters;
  std::array<Slot, 7> others;
};

struct TimeFormatContext {
  std::string time_tag;
  HourCycle hour_cycle = HourCycle::NotGiven;
  std::uint8_t first_setting = 0;
  std::uint8_t second_setting = 255;
  std::shared_ptr<TimeFormatSlots> slots;
  std::uint64_t serial = 0;
};

TimeFormatContext make_time_context(const FormatLocale& locale);

class CatalogSet {
 public:
  // Index 0 is the source language and index 1 the pseudo language.
  explicit CatalogSet(std::vector<LocaleCatalog> locales) : locales_(std::move(locales)) {}
  CatalogSet(const CatalogSet&) = delete;
  CatalogSet& operator=(const CatalogSet&) = delete;

  std::span<const LocaleCatalog> locales() const { return locales_; }

  // Negotiated from the environment on the first call, then kept.
  std::size_t negotiated_language() const;

  // The pseudo mark of `source`, made once and kept as long as the set.
  std::string_view pseudo_text_cached(std::string_view source) const;

  // Made from the process's format locale on first request, then shared.
  std::shared_ptr<const NumberFormatter> number_formatter() const;
  std::shared_ptr<const TimeFormatContext> time_context() const;

 private:
  std::vector<LocaleCatalog> locales_;
  mutable NegotiatedLanguage negotiated_;
  mutable std::mutex pseudo_mutex_;
  mutable std::map<std::string, std::string, std::less<>> pseudo_texts_;
  mutable std::shared_mutex number_mutex_;
  mutable std::shared_ptr<const NumberFormatter> number_formatter_;
  mutable std::shared_mutex time_mutex_;
  mutable std::shared_ptr<const TimeFormatContext> time_context_;
};

// The translation of `key` in `language`; none when there is none or it equals the source.
std::optional<std::string> catalog_lookup(const CatalogSet& set, std::size_t language,
                                          const MessageKey& key);

using ContextSource = std::pair<std::string_view, std::string_view>;

// The first row found: catalogues of the fallback chain outside, the pairs inside.
std::optional<std::string_view> find_catalog_row(const CatalogSet& set, std::size_t language,
                                                 std::span<const ContextSource> pairs);

// Each line of `text` enclosed in white square brackets.
std::string pseudo_mark(std::string_view text);

inline std::shared_ptr<const NumberFormatter> catalog_number_formatter(const CatalogSet& set) {
  return set.number_formatter();
}
inline std::shared_ptr<const TimeFormatContext> catalog_time_context(const CatalogSet& set) {
  return set.time_context();
}

}  // namespace tessaphon::i18n
