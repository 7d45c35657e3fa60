#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"

// The token level of the reader: white space, literals, strings, numbers and skipped values.
namespace tessaphon::tssn {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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
  return true;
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

}  // namespace tessaphon::tssn
