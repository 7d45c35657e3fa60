#include <string>

#include "json_reader_text.hpp"
#include "tessaphon/tssn/json_reader.hpp"

// Lists, fixed arrays and objects: the nesting limit, the comma rules and the keys.
namespace tessaphon::tssn {

bool JsonReader::enter() {
  if (--depth_left_ == 0) return fail_peek("recursion limit exceeded");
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

}  // namespace tessaphon::tssn
