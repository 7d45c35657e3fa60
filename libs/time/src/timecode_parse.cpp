#include "tessaphon/time/timecode_parse.hpp"

#include <array>
#include <limits>
#include <string>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::time {

namespace {

constexpr std::size_t kMaxBodyBytes = 80;

bool is_separator(char c) { return c == ':' || c == ';' || c == '.'; }

TimeError parse_error(std::string_view text) {
  return TimeError{TimeError::Parse{std::string(text), "timecode"}};
}

}  // namespace

std::string_view trim_str(std::string_view text) { return base::trim_unicode_whitespace(text); }

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate toward the sign so the smallest value reads too.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (__builtin_mul_overflow(value, 10, &value)) return std::nullopt;
    if (negative ? __builtin_sub_overflow(value, digit, &value)
                 : __builtin_add_overflow(value, digit, &value))
      return std::nullopt;
  }
  return value;
}

std::expected<TimecodeFields, TimeError> parse_timecode(std::string_view text) {
  std::string_view body = trim_str(text);
  TimecodeFields fields;
  if (!body.empty() && body[0] == '-') {
    fields.negative = true;
    body.remove_prefix(1);
  }
  if (body.size() > kMaxBodyBytes)
    return std::unexpected(TimeError{TimeError::Parse{"timecode is too long", "timecode"}});

  std::array<std::string_view, 4> pieces;
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i < body.size() && !is_separator(body[i])) continue;
    if (count == pieces.size()) return std::unexpected(parse_error(text));
    pieces[count++] = body.substr(start, i - start);
    start = i + 1;
  }

  std::array<std::int64_t, 4> values{};
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = parse_decimal_i64(trim_str(pieces[i]));
    if (!v || *v < 0) return std::unexpected(parse_error(text));
    values[4 - count + i] = *v;
  }
  fields.hours = values[0];
  fields.minutes = values[1];
  fields.seconds = values[2];
  fields.frames = values[3];
  return fields;
}

std::optional<std::vector<std::int64_t>> split_integer_fields(std::string_view text, char32_t a,
                                                              char32_t b, char32_t c) {
  std::vector<std::int64_t> out;
  std::size_t start = 0;
  std::size_t pos = 0;
  auto take = [&](std::size_t end) {
    if (end == start) return true;
    const auto v = parse_decimal_i64(text.substr(start, end - start));
    if (!v) return false;
    out.push_back(*v);
    return true;
  };
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t cp = base::decode_utf8(text, pos);
    if (cp != a && cp != b && cp != c) continue;
    if (!take(at)) return std::nullopt;
    start = pos;
  }
  if (!take(text.size())) return std::nullopt;
  return out;
}

}  // namespace tessaphon::time
