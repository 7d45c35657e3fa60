#include "tessaphon/tssn/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The description of a string value inside a message: quoted, with the common escapes and other
// control characters as \u{hex}.
std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char32_t cp = base::decode_utf8(s, i);
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      char hex[8];
      const auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(cp), 16);
      out += "\\u{";
      out.append(hex, r.ptr);
      out += '}';
    } else {
      out.append(s.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

std::string describe_float(double f) {
  char buf[40];
  return "floating point `" + std::string(buf, format_f64(f, buf, false)) + "`";
}

// Whether a decimal literal that did not fit its float type was too large (rather than too small).
bool literal_overflows(std::string_view token) {
  std::size_t i = token[0] == '-' ? 1 : 0;
  std::int64_t magnitude = 0;  // decimal exponent of the first non-zero digit
  bool found = false;
  std::int64_t int_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (found || token[i] != '0') {
      found = true;
      ++int_digits;
    }
  }
  if (found) {
    magnitude = int_digits - 1;
  } else if (i < token.size() && token[i] == '.') {
    std::int64_t zeros = 0;
    for (++i; i < token.size() && token[i] == '0'; ++i) ++zeros;
    if (i >= token.size() || !is_digit(token[i])) return false;  // the value is zero
    magnitude = -zeros - 1;
  }
  const std::size_t e = token.find_first_of("eE");
  if (e != std::string_view::npos) {
    std::size_t k = e + 1;
    bool negative = false;
    if (token[k] == '+' || token[k] == '-') negative = token[k++] == '-';
    std::int64_t exponent = 0;
    for (; k < token.size(); ++k) exponent = std::min<std::int64_t>(exponent * 10 + (token[k] - '0'), 1'000'000'000);
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude >= 0;
}

}  // namespace

std::string ReadError::display() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

bool JsonReader::fail_at(std::size_t index, std::string message) {
  const std::string_view before = text_.substr(0, index);
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  const auto lines = static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
  error_ = ReadError{std::move(message), lines + 1, index - line_start};
  return false;
}

bool JsonReader::fail_here(std::string message) { return fail_at(pos_, std::move(message)); }

bool JsonReader::fail_peek(std::string message) {
  return fail_at(std::min(text_.size(), pos_ + 1), std::move(message));
}

bool JsonReader::fail_after_blanks(std::string message) {
  skip_ws();
  return fail_here(std::move(message));
}

bool JsonReader::fail_missing(std::string_view key) {
  return fail_here("missing field `" + std::string(key) + "`");
}

bool JsonReader::fail_short_array(std::size_t given, std::string_view expecting) {
  return fail_here("invalid length " + std::to_string(given) + ", expected " + std::string(expecting));
}

bool JsonReader::fail_unknown_variant(std::string_view name,
                                      std::span<const std::string_view> names) {
  std::string list;
  if (names.size() == 1) {
    list = "`" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    list = "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) list += ", ";
      list += "`" + std::string(names[i]) + "`";
    }
  }
  return fail_here("unknown variant `" + std::string(name) + "`, expected " + list);
}

bool JsonReader::fail_unit_variant(std::string_view expected) {
  return fail_here("invalid type: unit variant, expected " + std::string(expected));
}

void JsonReader::skip_ws() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
    ++pos_;
  }
}

int JsonReader::peek_token() {
  skip_ws();
  return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
}

bool JsonReader::enter() {
  if (--depth_left_ == 0) return fail_peek("recursion limit exceeded");
  return true;
}

bool JsonReader::parse_ident(std::string_view rest) {
  for (const char expected : rest) {
    if (pos_ >= text_.size()) return fail_here("EOF while parsing a value");
    if (text_[pos_++] != expected) return fail_here("expected ident");
  }
  return true;
}

bool JsonReader::parse_hex4(std::uint16_t& out) {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return fail_here("EOF while parsing a string");
  }
  int value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    const int h = hex_value(text_[pos_ + k]);
    ok = ok && h >= 0;
    value = value * 16 + (h < 0 ? 0 : h);
  }
  pos_ += 4;
  if (!ok) return fail_here("invalid escape");
  out = static_cast<std::uint16_t>(value);
  return true;
}

bool JsonReader::parse_unicode_escape(std::string& out) {
  std::uint16_t first = 0;
  if (!parse_hex4(first)) return false;
  if (first >= 0xDC00 && first <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  if (first < 0xD800 || first > 0xDBFF) {
    base::append_utf8(out, first);
    return true;
  }
  for (const char expected : {'\\', 'u'}) {
    if (pos_ >= text_.size()) return fail_peek("EOF while parsing a string");
    if (text_[pos_++] != expected) return fail_here("unexpected end of hex escape");
  }
  std::uint16_t second = 0;
  if (!parse_hex4(second)) return false;
  if (second < 0xDC00 || second > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  base::append_utf8(out, 0x10000 + ((char32_t{first} - 0xD800) << 10) + (second - 0xDC00));
  return true;
}

// After the opening quote. Strings without escapes are views into the text; others are built in
// the scratch text, which the next string reuses.
bool JsonReader::parse_string(std::string_view& out) {
  const std::size_t start = pos_;
  bool escaped = false;
  for (;;) {
    std::size_t i = pos_;
    while (i < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++i;
    }
    if (escaped) scratch_.append(text_.substr(pos_, i - pos_));
    pos_ = i;
    if (pos_ >= text_.size()) return fail_here("EOF while parsing a string");
    const char c = text_[pos_];
    if (c == '"') {
      out = escaped ? std::string_view(scratch_) : text_.substr(start, pos_ - start);
      ++pos_;
      return true;
    }
    if (c != '\\') return fail_peek("control character (\\u0000-\\u001F) found while parsing a string");
    if (!escaped) {
      escaped = true;
      scratch_.assign(text_.substr(start, pos_ - start));
    }
    ++pos_;
    if (pos_ >= text_.size()) return fail_here("EOF while parsing a string");
    switch (text_[pos_++]) {
      case '"': scratch_ += '"'; break;
      case '\\': scratch_ += '\\'; break;
      case '/': scratch_ += '/'; break;
      case 'b': scratch_ += '\b'; break;
      case 'f': scratch_ += '\f'; break;
      case 'n': scratch_ += '\n'; break;
      case 'r': scratch_ += '\r'; break;
      case 't': scratch_ += '\t'; break;
      case 'u':
        if (!parse_unicode_escape(scratch_)) return false;
        break;
      default:
        return fail_here("invalid escape");
    }
  }
}

// After the opening quote: escapes and control characters are checked, surrogates are not.
bool JsonReader::skip_string() {
  for (;;) {
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    if (pos_ >= text_.size()) return fail_here("EOF while parsing a string");
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c != '\\') return fail_peek("control character (\\u0000-\\u001F) found while parsing a string");
    ++pos_;
    if (pos_ >= text_.size()) return fail_here("EOF while parsing a string");
    switch (text_[pos_++]) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        break;
      case 'u': {
        std::uint16_t ignored = 0;
        if (!parse_hex4(ignored)) return false;
        break;
      }
      default:
        return fail_here("invalid escape");
    }
  }
}

// At a "-" or a digit. `eof_is_value` picks the message for a number cut off by the end of the
// text: values read into fields report the end of a value, skipped ones an invalid number.
bool JsonReader::parse_number(Number& out, bool single, bool eof_is_value) {
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= text_.size()) return fail_here(eof_is_value ? "EOF while parsing a value" : "invalid number");
  const char first = text_[pos_++];
  std::uint64_t magnitude = 0;
  bool too_long = false;
  if (first == '0') {
    if (pos_ < text_.size() && is_digit(text_[pos_])) return fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    magnitude = static_cast<std::uint64_t>(first - '0');
    while (pos_ < text_.size() && is_digit(text_[pos_])) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (!too_long && magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) too_long = true;
      if (!too_long) magnitude = magnitude * 10 + digit;
      ++pos_;
    }
  } else {
    return fail_here("invalid number");
  }
  bool is_float = false;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (pos_ >= text_.size()) return fail_peek(eof_is_value ? "EOF while parsing a value" : "invalid number");
    if (!is_digit(text_[pos_])) return fail_peek("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    is_float = true;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= text_.size()) return fail_here(eof_is_value ? "EOF while parsing a value" : "invalid number");
    if (!is_digit(text_[pos_++])) return fail_here("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    is_float = true;
  }
  if (!is_float && !too_long) {
    if (!negative) {
      out.kind = Number::Kind::Unsigned;
      out.u = magnitude;
      return true;
    }
    if (magnitude != 0 && magnitude <= std::uint64_t{1} << 63) {
      out.kind = Number::Kind::Signed;
      out.i = static_cast<std::int64_t>(0 - magnitude);
      return true;
    }
  }
  out.kind = Number::Kind::Float;
  const std::string_view token = text_.substr(start, pos_ - start);
  std::from_chars_result r;
  if (single) {
    float f = 0.0f;
    r = std::from_chars(token.data(), token.data() + token.size(), f);
    out.f = f;
  } else {
    r = std::from_chars(token.data(), token.data() + token.size(), out.f);
  }
  if (r.ec == std::errc::result_out_of_range) {
    if (literal_overflows(token)) return fail_here("number out of range");
    out.f = negative ? -0.0 : 0.0;
  } else if (!std::isfinite(out.f)) {
    return fail_here("number out of range");
  }
  return true;
}

bool JsonReader::skip_number() {
  Number ignored{};
  const std::size_t start = pos_;
  // Skipped numbers are checked for their grammar only; their value may be out of any range.
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= text_.size()) return fail_here("invalid number");
  const char first = text_[pos_++];
  if (first == '0') {
    if (pos_ < text_.size() && is_digit(text_[pos_])) return fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail_peek("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_++])) return fail_here("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  (void)ignored;
  (void)start;
  return true;
}

bool JsonReader::fail_invalid_type(std::string_view expecting) {
  const int c = peek_token();
  std::string what;
  switch (c) {
    case 'n':
      ++pos_;
      if (!parse_ident("ull")) return false;
      what = "null";
      break;
    case 't':
      ++pos_;
      if (!parse_ident("rue")) return false;
      what = "boolean `true`";
      break;
    case 'f':
      ++pos_;
      if (!parse_ident("alse")) return false;
      what = "boolean `false`";
      break;
    case '"': {
      ++pos_;
      std::string_view s;
      if (!parse_string(s)) return false;
      what = describe_string(s);
      break;
    }
    case '[':
      what = "sequence";
      break;
    case '{':
      what = "map";
      break;
    default: {
      if (c != '-' && !is_digit(c)) return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
      Number n{};
      if (!parse_number(n, false, true)) return false;
      if (n.kind == Number::Kind::Unsigned) {
        what = "integer `" + std::to_string(n.u) + "`";
      } else if (n.kind == Number::Kind::Signed) {
        what = "integer `" + std::to_string(n.i) + "`";
      } else {
        what = describe_float(n.f);
      }
    }
  }
  return fail_here("invalid type: " + what + ", expected " + std::string(expecting));
}

bool JsonReader::read_number(Number& out, std::string_view expecting, bool single) {
  const int c = peek_token();
  if (c == '-' || is_digit(c)) return parse_number(out, single, true);
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool JsonReader::read_unsigned(std::uint64_t max, std::string_view expecting, std::uint64_t& out) {
  Number n{};
  if (!read_number(n, expecting, false)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u > max) {
        return fail_here("invalid value: integer `" + std::to_string(n.u) + "`, expected " + std::string(expecting));
      }
      out = n.u;
      return true;
    case Number::Kind::Signed:
      return fail_here("invalid value: integer `" + std::to_string(n.i) + "`, expected " + std::string(expecting));
    case Number::Kind::Float:
      break;
  }
  return fail_here("invalid type: " + describe_float(n.f) + ", expected " + std::string(expecting));
}

bool JsonReader::read_signed(std::int64_t min, std::int64_t max, std::string_view expecting,
                             std::int64_t& out) {
  Number n{};
  if (!read_number(n, expecting, false)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u > static_cast<std::uint64_t>(max)) {
        return fail_here("invalid value: integer `" + std::to_string(n.u) + "`, expected " + std::string(expecting));
      }
      out = static_cast<std::int64_t>(n.u);
      return true;
    case Number::Kind::Signed:
      if (n.i < min || n.i > max) {
        return fail_here("invalid value: integer `" + std::to_string(n.i) + "`, expected " + std::string(expecting));
      }
      out = n.i;
      return true;
    case Number::Kind::Float:
      break;
  }
  return fail_here("invalid type: " + describe_float(n.f) + ", expected " + std::string(expecting));
}

bool JsonReader::read_u8(std::uint8_t& out) {
  std::uint64_t v = 0;
  if (!read_unsigned(0xFF, "u8", v)) return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}

bool JsonReader::read_u16(std::uint16_t& out) {
  std::uint64_t v = 0;
  if (!read_unsigned(0xFFFF, "u16", v)) return false;
  out = static_cast<std::uint16_t>(v);
  return true;
}

bool JsonReader::read_u32(std::uint32_t& out) {
  std::uint64_t v = 0;
  if (!read_unsigned(0xFFFFFFFF, "u32", v)) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

bool JsonReader::read_u64(std::uint64_t& out) {
  return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64", out);
}

bool JsonReader::read_i32(std::int32_t& out) {
  std::int64_t v = 0;
  if (!read_signed(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "i32", v)) {
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

bool JsonReader::read_i64(std::int64_t& out) {
  return read_signed(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), "i64", out);
}

bool JsonReader::read_f32(float& out) {
  Number n{};
  if (!read_number(n, "f32", true)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned: out = static_cast<float>(n.u); break;
    case Number::Kind::Signed: out = static_cast<float>(n.i); break;
    case Number::Kind::Float: out = static_cast<float>(n.f); break;
  }
  return true;
}

bool JsonReader::read_f64(double& out) {
  Number n{};
  if (!read_number(n, "f64", false)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned: out = static_cast<double>(n.u); break;
    case Number::Kind::Signed: out = static_cast<double>(n.i); break;
    case Number::Kind::Float: out = n.f; break;
  }
  return true;
}

bool JsonReader::read_any_number(std::optional<std::uint64_t>& out) {
  Number n{};
  if (!read_number(n, "u64", false)) return false;
  out.reset();
  if (n.kind == Number::Kind::Unsigned) out = n.u;
  return true;
}

bool JsonReader::read_bool(bool& out) {
  const int c = peek_token();
  if (c == 't' || c == 'f') {
    ++pos_;
    if (!parse_ident(c == 't' ? "rue" : "alse")) return false;
    out = c == 't';
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type("a boolean");
}

bool JsonReader::read_string(std::string& out) {
  const int c = peek_token();
  if (c == '"') {
    ++pos_;
    std::string_view s;
    if (!parse_string(s)) return false;
    out.assign(s);
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type("a string");
}

bool JsonReader::read_char(char32_t& out) {
  const int c = peek_token();
  if (c != '"') {
    if (c < 0) return fail_peek("EOF while parsing a value");
    return fail_invalid_type("a character");
  }
  ++pos_;
  std::string_view s;
  if (!parse_string(s)) return false;
  std::size_t i = 0;
  const char32_t cp = s.empty() ? 0 : base::decode_utf8(s, i);
  if (s.empty() || i != s.size()) {
    return fail_here("invalid value: " + describe_string(s) + ", expected a character");
  }
  out = cp;
  return true;
}

bool JsonReader::read_unit() {
  const int c = peek_token();
  if (c == 'n') {
    ++pos_;
    return parse_ident("ull");
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type("unit");
}

bool JsonReader::read_null(bool& is_null) {
  is_null = false;
  if (peek_token() != 'n') return true;
  ++pos_;
  if (!parse_ident("ull")) return false;
  is_null = true;
  return true;
}

bool JsonReader::begin_list(std::string_view expecting) {
  const int c = peek_token();
  if (c == '[') {
    if (!enter()) return false;
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool JsonReader::next_element(bool& more) {
  // The first element needs no comma; `pos_` just after "[" tells it is the first.
  const bool first = pos_ > 0 && text_[pos_ - 1] == '[';
  int c = peek_token();
  if (c == ']') {
    ++pos_;
    more = false;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a list");
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `]`");
    ++pos_;
    c = peek_token();
    if (c == ']') return fail_peek("trailing comma");
    if (c < 0) return fail_peek("EOF while parsing a value");
  }
  more = true;
  return true;
}

bool JsonReader::end_fixed_array() {
  const int c = peek_token();
  if (c == ']') {
    ++pos_;
    return true;
  }
  if (c == ',') {
    ++pos_;
    return fail_peek(peek_token() == ']' ? "trailing comma" : "trailing characters");
  }
  if (c < 0) return fail_peek("EOF while parsing a list");
  return fail_peek("trailing characters");
}

bool JsonReader::begin_map(std::string_view expecting) {
  const int c = peek_token();
  if (c == '{') {
    if (!enter()) return false;
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

// Before each key of an object: the comma rules, then the key string itself. At the "}" (not
// taken) `more` is false.
bool JsonReader::record_key(bool& more, bool& first, std::string_view& key) {
  int c = peek_token();
  if (c < 0) return fail_peek("EOF while parsing an object");
  if (c == '}') {
    more = false;
    return true;
  }
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `}`");
    ++pos_;
    c = peek_token();
    if (c < 0) return fail_peek("EOF while parsing a value");
    if (c == '}') return fail_peek("trailing comma");
  }
  first = false;
  if (c != '"') return fail_peek("key must be a string");
  ++pos_;
  more = true;
  return parse_string(key);
}

bool JsonReader::next_key(bool& more, std::string_view& key) {
  const bool first = pos_ > 0 && text_[pos_ - 1] == '{';
  bool first_flag = first;
  if (!record_key(more, first_flag, key)) return false;
  if (!more) {
    ++pos_;
    leave();
    return true;
  }
  const int colon = peek_token();
  if (colon != ':') return fail_peek(colon < 0 ? "EOF while parsing an object" : "expected `:`");
  ++pos_;
  return true;
}

bool JsonReader::next_numeric_key(bool& more, std::uint64_t& key) {
  bool first = pos_ > 0 && text_[pos_ - 1] == '{';
  int c = peek_token();
  if (c < 0) return fail_peek("EOF while parsing an object");
  if (c == '}') {
    ++pos_;
    leave();
    more = false;
    return true;
  }
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `}`");
    ++pos_;
    c = peek_token();
    if (c < 0) return fail_peek("EOF while parsing a value");
    if (c == '}') return fail_peek("trailing comma");
  }
  if (c != '"') return fail_peek("key must be a string");
  ++pos_;
  if (pos_ >= text_.size() || (text_[pos_] != '-' && !is_digit(text_[pos_]))) {
    return fail_here("invalid value: expected key to be a number in quotes");
  }
  if (!read_u64(key)) return false;
  if (pos_ >= text_.size() || text_[pos_] != '"') return fail_peek("expected `\"`");
  ++pos_;
  const int colon = peek_token();
  if (colon != ':') return fail_peek(colon < 0 ? "EOF while parsing an object" : "expected `:`");
  ++pos_;
  more = true;
  return true;
}

bool JsonReader::begin_enum(std::span<const std::string_view> names, std::size_t& index,
                            bool& in_object) {
  const int c = peek_token();
  std::string_view name;
  if (c == '"') {
    ++pos_;
    if (!parse_string(name)) return false;
    in_object = false;
  } else if (c == '{') {
    if (!enter()) return false;
    ++pos_;
    const int k = peek_token();
    if (k < 0) return fail_peek("EOF while parsing an object");
    if (k == '}') return fail_peek("expected value");
    if (k != '"') return fail_peek("key must be a string");
    ++pos_;
    if (!parse_string(name)) return false;
    in_object = true;
  } else {
    return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
  }
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return fail_unknown_variant(name, names);
  index = static_cast<std::size_t>(found - names.begin());
  if (in_object) {
    const int colon = peek_token();
    if (colon != ':') return fail_peek(colon < 0 ? "EOF while parsing an object" : "expected `:`");
    ++pos_;
  }
  return true;
}

bool JsonReader::end_enum(bool in_object) {
  if (!in_object) return true;
  const int c = peek_token();
  if (c == '}') {
    ++pos_;
    leave();
    return true;
  }
  // Reported at the byte before the offending character.
  return fail_here(c < 0 ? "EOF while parsing an object" : "expected value");
}

bool JsonReader::read_unit_enum(std::span<const std::string_view> names, std::size_t& index) {
  bool in_object = false;
  if (!begin_enum(names, index, in_object)) return false;
  if (in_object && !read_unit()) return false;
  return end_enum(in_object);
}

// One value of any kind, walked with an explicit stack of one bit per open container (set for an
// object), so the depth of the text costs heap bits and never call-stack frames.
bool JsonReader::skip_value() {
  std::vector<std::uint64_t> stack;
  std::size_t depth = 0;
  auto push = [&](bool is_object) {
    if (depth / 64 >= stack.size()) stack.push_back(0);
    const std::uint64_t bit = std::uint64_t{1} << (depth % 64);
    stack[depth / 64] = is_object ? (stack[depth / 64] | bit) : (stack[depth / 64] & ~bit);
    ++depth;
  };
  auto top_is_object = [&] { return (stack[(depth - 1) / 64] >> ((depth - 1) % 64)) & 1; };
  for (;;) {
    // A value is due here.
    int c = peek_token();
    bool opened = false;
    switch (c) {
      case -1:
        return fail_peek("EOF while parsing a value");
      case 'n':
        ++pos_;
        if (!parse_ident("ull")) return false;
        break;
      case 't':
        ++pos_;
        if (!parse_ident("rue")) return false;
        break;
      case 'f':
        ++pos_;
        if (!parse_ident("alse")) return false;
        break;
      case '"':
        ++pos_;
        if (!skip_string()) return false;
        break;
      case '[':
      case '{':
        ++pos_;
        push(c == '{');
        opened = true;
        break;
      default:
        if (c != '-' && !is_digit(c)) return fail_peek("expected value");
        if (!skip_number()) return false;
        break;
    }
    // Close containers until one wants another value; a just-opened one may be empty.
    bool accept_comma = !opened;
    for (;;) {
      if (depth == 0) return true;
      const bool object = top_is_object();
      c = peek_token();
      if (c < 0) return fail_peek(object ? "EOF while parsing an object" : "EOF while parsing a list");
      if (accept_comma && c == ',') {
        ++pos_;
        break;
      }
      if ((object && c == '}') || (!object && c == ']')) {
        ++pos_;
        --depth;
        accept_comma = true;
        continue;
      }
      if (accept_comma) return fail_peek(object ? "expected `,` or `}`" : "expected `,` or `]`");
      break;
    }
    if (top_is_object()) {
      c = peek_token();
      if (c < 0) return fail_peek("EOF while parsing an object");
      if (c != '"') return fail_peek("key must be a string");
      ++pos_;
      if (!skip_string()) return false;
      c = peek_token();
      if (c < 0) return fail_peek("EOF while parsing an object");
      if (c != ':') return fail_peek("expected `:`");
      ++pos_;
    }
  }
}

bool JsonReader::finish() {
  if (failed()) return false;
  if (peek_token() >= 0) return fail_peek("trailing characters");
  return true;
}

std::expected<void, ReadError> check_json_text(std::string_view text) {
  JsonReader reader(text);
  if (!reader.skip_value() || !reader.finish()) return std::unexpected(reader.take_error());
  return {};
}

}  // namespace tessaphon::tssn
