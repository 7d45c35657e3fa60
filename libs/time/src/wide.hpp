#pragma once
// Exact 128-bit helpers for the sample and frame arithmetic.
#include <cstdint>
#include <limits>

namespace tessaphon::time::wide {

using i128 = __int128;

inline constexpr i128 kI64Min = std::numeric_limits<std::int64_t>::min();
inline constexpr i128 kI64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr i128 kI128Max = static_cast<i128>((static_cast<unsigned __int128>(1) << 127) - 1);
inline constexpr i128 kI128Min = -kI128Max - 1;

// Floor and ceiling of x / y on the exact rational value; y must not be 0.
inline i128 floor_div(i128 x, i128 y) {
  const i128 q = x / y;
  return (x % y != 0 && ((x < 0) != (y < 0))) ? q - 1 : q;
}
inline i128 ceil_div(i128 x, i128 y) {
  const i128 q = x / y;
  return (x % y != 0 && ((x < 0) == (y < 0))) ? q + 1 : q;
}

inline bool fits_i64(i128 v) { return v >= kI64Min && v <= kI64Max; }

inline std::int64_t saturate(i128 v) {
  if (v < kI64Min) return std::numeric_limits<std::int64_t>::min();
  if (v > kI64Max) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(v);
}

// Products and sums that saturate at the 128-bit limits; they only matter for arguments far
// outside any timeline, where the final 64-bit saturation gives the same answer.
inline i128 mul(i128 a, i128 b) {
  i128 r;
  if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? kI128Min : kI128Max;
  return r;
}
inline i128 add(i128 a, i128 b) {
  i128 r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kI128Max : kI128Min;
  return r;
}
inline i128 sub(i128 a, i128 b) {
  i128 r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kI128Max : kI128Min;
  return r;
}

}  // namespace tessaphon::time::wide
