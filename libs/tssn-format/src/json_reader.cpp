#include "tessaphon/tssn/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

bool is_digit(int c) {
  return c >= '0' && c <= '9';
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
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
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

bool JsonReader::fail_here(std::string message) {
  return fail_at(pos_, std::move(message));
}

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
  return fail_here("invalid length " + std::to_string(given) + ", expected " +
                   std::string(expecting));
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

bool JsonReader::enter() {
  if (--depth_left_ == 0) return fail_peek("recursion limit exceeded");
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
      if (c != '-' && !is_digit(c))
        return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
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
        return fail_here("invalid value: integer `" + std::to_string(n.u) + "`, expected " +
                         std::string(expecting));
      }
      out = n.u;
      return true;
    case Number::Kind::Signed:
      return fail_here("invalid value: integer `" + std::to_string(n.i) + "`, expected " +
                       std::string(expecting));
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
        return fail_here("invalid value: integer `" + std::to_string(n.u) + "`, expected " +
                         std::string(expecting));
      }
      out = static_cast<std::int64_t>(n.u);
      return true;
    case Number::Kind::Signed:
      if (n.i < min || n.i > max) {
        return fail_here("invalid value: integer `" + std::to_string(n.i) + "`, expected " +
                         std::string(expecting));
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
  if (!read_signed(std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), "i32", v)) {
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

bool JsonReader::read_i64(std::int64_t& out) {
  return read_signed(std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), "i64", out);
}

template <class F>
bool JsonReader::read_float(F& out, std::string_view expecting) {
  bool is_null = false;
  if (!read_null(is_null)) return false;
  if (is_null) {
    out = std::numeric_limits<F>::quiet_NaN();
    return true;
  }
  Number n{};
  if (!read_number(n, expecting, std::is_same_v<F, float>)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      out = static_cast<F>(n.u);
      break;
    case Number::Kind::Signed:
      out = static_cast<F>(n.i);
      break;
    case Number::Kind::Float:
      out = static_cast<F>(n.f);
      break;
  }
  return true;
}

bool JsonReader::read_f32(float& out) {
  return read_float(out, "f32");
}

bool JsonReader::read_f64(double& out) {
  return read_float(out, "f64");
}

bool JsonReader::read_count(std::uint64_t& out) {
  return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "usize", out);
}

bool JsonReader::read_any_number(std::optional<std::uint64_t>& out) {
  Number n{};
  if (!read_number(n, "a JSON number", false)) return false;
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

bool JsonReader::open_nested(char opener, std::string_view expecting) {
  const int c = peek_token();
  if (c == opener) {
    if (!enter()) return false;
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool JsonReader::begin_list(std::string_view expecting) {
  return open_nested('[', expecting);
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
  return open_nested('{', expecting);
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
