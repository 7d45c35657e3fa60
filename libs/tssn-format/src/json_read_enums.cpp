#include <algorithm>

#include "tessaphon/tssn/json_reader.hpp"

// Enumerations, written as a bare name or as an object of one key holding the variant's value.
namespace tessaphon::tssn {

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

}  // namespace tessaphon::tssn
