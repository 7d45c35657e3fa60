#include "tessaphon/base/numeric.hpp"

#include <cmath>
#include <limits>

namespace tessaphon::base {

namespace {
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// 2^63 is exactly representable; anything at or past it does not fit.
std::int64_t saturate(double integral) {
  if (std::isnan(integral)) return 0;
  if (integral >= 9223372036854775808.0) return kMax;
  if (integral < -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(integral);
}
}  // namespace

std::int64_t round_to_i64(double value) { return saturate(std::round(value)); }

std::int64_t trunc_to_i64(double value) { return saturate(std::trunc(value)); }

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
  return r;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? kMin : kMax;
  return r;
}

}  // namespace tessaphon::base
