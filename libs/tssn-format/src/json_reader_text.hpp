#pragma once
// Shared by the reader's source files: the digit test of the number grammar and the way an error
// message describes the value it found.
#include <string>
#include <string_view>

namespace tessaphon::tssn {

inline bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// The description of a string value inside a message: quoted, with the common escapes and other
// control characters as \u{hex}.
std::string describe_string(std::string_view s);

std::string describe_float(double f);

}  // namespace tessaphon::tssn
