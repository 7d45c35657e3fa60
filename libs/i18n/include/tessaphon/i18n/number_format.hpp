#pragma once
// Numbers, fixed-point values and percentages in the user's format locale, with the separators
// that the environment asks for and the percent sign placed per locale.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/i18n/format_locale.hpp"

namespace tessaphon::i18n {

// A finite decimal: ASCII digits with at most one ".", and a sign.
struct Decimal {
  enum class Sign : std::uint8_t { None, Negative, Positive };
  Sign sign = Sign::None;
  std::string digits;  // "1234567.5"
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

Decimal decimal_from_count(std::uint64_t count);

// `value` written with exactly `fraction_digits` digits (exact value, ties to even); nothing for
// infinities and NaN. A value that rounds to zero has no sign.
std::optional<Decimal> decimal_from_float(std::uint16_t fraction_digits, double value);

struct LocaleDecimalFormatter;  // the locale data's formatter

struct NumberFormatter {
  std::optional<std::string> group_override;    // replaces every group separator; "" drops them
  std::optional<std::string> decimal_override;  // replaces the decimal separator
  char32_t decimal_char = U'.';                 // the decimal separator as it shows
  std::optional<char32_t> group_char;           // the visible group separator, when distinct
  std::shared_ptr<const LocaleDecimalFormatter> locale_formatter;  // none: plain ASCII
  std::string_view percent_prefix;
  std::string_view percent_suffix = "%";
  std::uint64_t serial = 0;
  std::optional<char32_t> extra_decimal_char;  // a decimal separator other than "." and ","
  std::optional<char32_t> extra_group_char;    // a group separator other than "." and ","
  bool dot_decimal = true;  // in Latin digits, neither "," decimal nor "." grouping
};

// One formatted decimal cut into its sign and the rest, with copies of the first integer, group
// and decimal parts as the locale wrote them.
struct NumberParts {
  std::string sign;
  std::string body;
  std::string integer;
  std::string group;
  std::string decimal;
  friend bool operator==(const NumberParts&, const NumberParts&) = default;
};

// Callers pass false; the build sets the flag itself to learn how a native-digit locale would
// write Latin digits.
NumberFormatter build_number_formatter(const FormatLocale& locale, bool force_latin_digits = false);

NumberParts format_number_parts(const NumberFormatter& formatter, const Decimal& value);

// The sign first, then the body, whatever the locale pattern says.
std::string i18n_format_number(const NumberFormatter& formatter, const Decimal& value);

std::string format_number_fixed(const NumberFormatter& formatter, std::uint16_t fraction_digits,
                                double value);

// `fraction` 0.5 is fifty per cent.
std::string format_percent(const NumberFormatter& formatter, std::uint16_t fraction_digits,
                           double fraction);

}  // namespace tessaphon::i18n
