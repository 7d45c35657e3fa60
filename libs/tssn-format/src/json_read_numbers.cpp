#include <limits>
#include <string>
#include <type_traits>

#include "json_reader_text.hpp"
#include "tessaphon/tssn/json_reader.hpp"

// Numbers: the integer widths with their range checks, the floats and the untyped number.
namespace tessaphon::tssn {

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

}  // namespace tessaphon::tssn
