#include "tessaphon/i18n/number_format.hpp"

#include <unicode/formattedvalue.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "percent_affixes.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/i18n/translator.hpp"

namespace tessaphon::i18n {

namespace {
constexpr std::size_t kPreparedFractionDigits = 7;
}  // namespace

// The locale formatter with a fixed precision per count of fraction digits: its default
// precision would round to six places and drop trailing zeros.
struct LocaleDecimalFormatter {
  icu::number::LocalizedNumberFormatter base;
  std::array<icu::number::LocalizedNumberFormatter, kPreparedFractionDigits> fixed;
};

namespace {

enum class PartKind : std::uint8_t { Literal, Integer, Group, Decimal, Sign };

std::string plain_text(const Decimal& value) {
  return (value.sign == Decimal::Sign::Negative ? "-" : "") + value.digits;
}

std::size_t fraction_digits_of(const Decimal& value) {
  const std::size_t dot = value.digits.find('.');
  return dot == std::string::npos ? 0 : value.digits.size() - dot - 1;
}

std::optional<char32_t> single_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t cp = base::decode_utf8(text, pos);
  if (pos != text.size()) return std::nullopt;
  return cp;
}

std::string utf8_of(char32_t cp) {
  std::string out;
  base::append_utf8(out, cp);
  return out;
}

bool is_bidi_format_mark(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

bool is_letter_number_or_space(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE))
    return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::optional<char32_t> extra_char(std::string_view separator) {
  const auto cp = single_char(separator);
  if (!cp || *cp == U'.' || *cp == U',') return std::nullopt;
  return cp;
}

}  // namespace

Decimal decimal_from_count(std::uint64_t count) { return {Decimal::Sign::None, std::to_string(count)}; }

std::optional<Decimal> decimal_from_float(std::uint16_t fraction_digits, double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // The largest double has 309 integer digits; small precisions fit on the stack.
  std::array<char, 400> buffer;
  std::string large;
  char* first = buffer.data();
  std::size_t capacity = buffer.size();
  if (fraction_digits > 64) {
    large.resize(340 + std::size_t{fraction_digits});
    first = large.data();
    capacity = large.size();
  }
  const auto written =
      std::to_chars(first, first + capacity, value, std::chars_format::fixed, fraction_digits);
  if (written.ec != std::errc{}) return std::nullopt;
  Decimal decimal;
  std::string_view digits(first, static_cast<std::size_t>(written.ptr - first));
  if (digits.starts_with('-')) {
    decimal.sign = Decimal::Sign::Negative;
    digits.remove_prefix(1);
  }
  if (digits.find_first_not_of("0.") == std::string_view::npos) decimal.sign = Decimal::Sign::None;
  decimal.digits = std::string(digits);
  return decimal;
}

namespace {

// `copies`: whether the integer, group and decimal copies are wanted; without them a number
// that has no sign and needs no substitution is taken whole, without walking its fields.
NumberParts number_parts(const NumberFormatter& formatter, const Decimal& value, bool copies) {
  NumberParts parts;
  if (!formatter.locale_formatter) {
    parts.body = plain_text(value);
    return parts;
  }
  const std::size_t fraction = fraction_digits_of(value);
  const auto& locale = *formatter.locale_formatter;
  UErrorCode status = U_ZERO_ERROR;
  const std::string negative_text =
      value.sign == Decimal::Sign::Negative ? plain_text(value) : std::string();
  const std::string_view text =
      value.sign == Decimal::Sign::Negative ? std::string_view(negative_text) : value.digits;
  const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
  const icu::number::FormattedNumber formatted =
      fraction < kPreparedFractionDigits
          ? locale.fixed[fraction].formatDecimal(piece, status)
          : locale.base
                .precision(icu::number::Precision::fixedFraction(
                    static_cast<int32_t>(std::min<std::size_t>(fraction, 999))))
                .formatDecimal(piece, status);
  const icu::UnicodeString written = formatted.toTempString(status);
  if (U_FAILURE(status)) {
    parts.body = std::string(text);
    return parts;
  }
  if (!copies && value.sign == Decimal::Sign::None && !formatter.group_override &&
      !formatter.decimal_override) {
    written.toUTF8String(parts.body);
    return parts;
  }
  // ICU nests the grouping separators inside the integer field; label every code unit by its
  // innermost field (an integer label never covers a separator, whatever order the fields come
  // in) so the integer splits at each separator.
  const auto length = written.length();
  constexpr int32_t kInlineUnits = 96;
  std::array<PartKind, kInlineUnits> inline_kinds;
  std::vector<PartKind> heap_kinds;
  PartKind* kinds = inline_kinds.data();
  if (length > kInlineUnits) {
    heap_kinds.resize(static_cast<std::size_t>(length));
    kinds = heap_kinds.data();
  }
  std::fill(kinds, kinds + length, PartKind::Literal);
  icu::ConstrainedFieldPosition position;
  position.constrainCategory(UFIELD_CATEGORY_NUMBER);
  while (formatted.nextPosition(position, status) && U_SUCCESS(status)) {
    PartKind kind;
    switch (position.getField()) {
      case UNUM_INTEGER_FIELD: kind = PartKind::Integer; break;
      case UNUM_GROUPING_SEPARATOR_FIELD: kind = PartKind::Group; break;
      case UNUM_DECIMAL_SEPARATOR_FIELD: kind = PartKind::Decimal; break;
      case UNUM_SIGN_FIELD: kind = PartKind::Sign; break;
      default: continue;
    }
    for (int32_t i = position.getStart(); i < position.getLimit(); ++i) {
      if (kind != PartKind::Integer || kinds[i] == PartKind::Literal) kinds[i] = kind;
    }
  }
  parts.body.reserve(static_cast<std::size_t>(length) + 8);
  const UChar* units = written.getBuffer();
  int32_t start = 0;
  while (start < length) {
    const PartKind kind = kinds[start];
    int32_t limit = start;
    std::string part;
    // A separator is one part even when two stand together; other parts run to the next kind.
    do {
      UChar32 cp;
      U16_NEXT(units, limit, length, cp);
      base::append_utf8(part, static_cast<char32_t>(cp));
    } while (limit < length && kinds[limit] == kind && kind != PartKind::Group &&
             kind != PartKind::Decimal);
    switch (kind) {
      case PartKind::Sign: parts.sign += part; break;
      case PartKind::Integer:
        parts.body += part;
        if (parts.integer.empty()) parts.integer = std::move(part);
        break;
      case PartKind::Group:
        if (formatter.group_override) {
          parts.body += *formatter.group_override;
        } else {
          parts.body += part;
          if (parts.group.empty()) parts.group = std::move(part);
        }
        break;
      case PartKind::Decimal:
        if (formatter.decimal_override) {
          parts.body += *formatter.decimal_override;
        } else {
          parts.body += part;
          if (parts.decimal.empty()) parts.decimal = std::move(part);
        }
        break;
      case PartKind::Literal: parts.body += part; break;
    }
    start = limit;
  }
  return parts;
}

}  // namespace

NumberParts format_number_parts(const NumberFormatter& formatter, const Decimal& value) {
  return number_parts(formatter, value, true);
}

std::string i18n_format_number(const NumberFormatter& formatter, const Decimal& value) {
  NumberParts parts = number_parts(formatter, value, false);
  if (parts.sign.empty()) return std::move(parts.body);
  return std::move(parts.sign) + parts.body;
}

std::string format_number_fixed(const NumberFormatter& formatter, std::uint16_t fraction_digits,
                                double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "\xE2\x88\x9E" : "-\xE2\x88\x9E";
  const auto decimal = decimal_from_float(fraction_digits, value);
  if (!decimal) return "NaN";
  return i18n_format_number(formatter, *decimal);
}

std::string format_percent(const NumberFormatter& formatter, std::uint16_t fraction_digits,
                           double fraction) {
  const double hundredfold = fraction * 100.0;
  const auto decimal = decimal_from_float(fraction_digits, hundredfold);
  if (!decimal) {
    const std::string_view middle = std::isinf(hundredfold)
                                        ? (hundredfold > 0 ? "\xE2\x88\x9E" : "-\xE2\x88\x9E")
                                        : "NaN";
    return std::string(formatter.percent_prefix) + std::string(middle) +
           std::string(formatter.percent_suffix);
  }
  NumberParts parts = number_parts(formatter, *decimal, false);
  return parts.sign + std::string(formatter.percent_prefix) + parts.body +
         std::string(formatter.percent_suffix);
}

NumberFormatter build_number_formatter(const FormatLocale& locale, bool force_latin_digits) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale identifier = icu::Locale::forLanguageTag(locale.numeric_tag, status);
  if (U_FAILURE(status) || identifier.isBogus()) identifier = icu::Locale::getRoot();
  if (force_latin_digits) {
    status = U_ZERO_ERROR;
    identifier.setUnicodeKeywordValue("nu", "latn", status);
  }
  NumberFormatter formatter;
  formatter.serial = next_object_serial();
  {
    auto base = icu::number::NumberFormatter::withLocale(identifier);
    status = U_ZERO_ERROR;
    base.formatInt(1, status);
    if (U_SUCCESS(status)) {
      auto made = std::make_shared<LocaleDecimalFormatter>();
      made->base = base;
      for (std::size_t i = 0; i < kPreparedFractionDigits; ++i)
        made->fixed[i] = base.precision(
            icu::number::Precision::fixedFraction(static_cast<int32_t>(i)));
      formatter.locale_formatter = std::move(made);
    }
  }
  const Decimal sample_value{Decimal::Sign::None, "1234567.5"};
  const NumberParts sample = format_number_parts(formatter, sample_value);
  const bool latin_digits =
      !sample.integer.empty() && sample.integer[0] >= '0' && sample.integer[0] <= '9';

  auto final_decimal = [&] {
    return formatter.decimal_override ? *formatter.decimal_override : sample.decimal;
  };
  auto final_group = [&] {
    return formatter.group_override ? *formatter.group_override : sample.group;
  };
  if (latin_digits) {
    if (locale.decimal_separator) {
      std::string text = utf8_of(*locale.decimal_separator);
      if (text != sample.decimal) formatter.decimal_override = std::move(text);
    }
    const bool group_given = !std::holds_alternative<std::monostate>(locale.group_separator);
    if (group_given) {
      const auto* cp = std::get_if<char32_t>(&locale.group_separator);
      std::string text = cp ? utf8_of(*cp) : std::string();
      if (text != sample.group) formatter.group_override = std::move(text);
    }
    const std::string d = final_decimal();
    if (final_group() == d) {
      // The two separators would be the same character: drop grouping when the environment
      // chose the separators, else group with the locale's own decimal separator.
      if (group_given)
        formatter.group_override = std::string();
      else
        formatter.group_override = sample.decimal == d ? std::string() : sample.decimal;
    }
  }
  const PercentAffixes affixes = percent_affixes(locale.numeric_tag, latin_digits);
  formatter.percent_prefix = affixes.prefix;
  formatter.percent_suffix = affixes.suffix;

  const std::string d = final_decimal();
  const std::string g = final_group();
  if (latin_digits)
    formatter.dot_decimal = !(d == "," || g == ".");
  else if (force_latin_digits)
    formatter.dot_decimal = true;
  else
    formatter.dot_decimal = build_number_formatter(locale, true).dot_decimal;
  formatter.extra_decimal_char = extra_char(d);
  formatter.extra_group_char = g.empty() ? std::nullopt : extra_char(g);

  const std::string written = format_number_fixed(formatter, 1, 1234567.5);
  std::vector<char32_t> collected;
  std::size_t pos = 0;
  while (pos < written.size()) {
    const char32_t cp = base::decode_utf8(written, pos);
    if (!is_letter_number_or_space(cp) && !is_bidi_format_mark(cp)) collected.push_back(cp);
  }
  if (!collected.empty()) {
    formatter.decimal_char = collected.back();
    if (collected.front() != collected.back()) formatter.group_char = collected.front();
  }
  return formatter;
}

}  // namespace tessaphon::i18n
