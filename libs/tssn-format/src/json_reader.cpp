#include "tessaphon/tssn/json_reader.hpp"

#include <string>

#include "json_reader_text.hpp"
#include "tessaphon/base/utf8.hpp"

// Booleans, strings, characters, unit and null, and the check of a whole text.
namespace tessaphon::tssn {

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
