#pragma once
#include <cstdint>

namespace tessaphon::base {

// Rounds half away from zero and saturates to the int64 range; NaN gives 0. The one conversion
// from real to integer that the program uses (std::llround is undefined out of range).
std::int64_t round_to_i64(double value);

// Truncates toward zero and saturates to the int64 range; NaN gives 0.
std::int64_t trunc_to_i64(double value);

std::int64_t saturating_add(std::int64_t a, std::int64_t b);
std::int64_t saturating_sub(std::int64_t a, std::int64_t b);
std::int64_t saturating_mul(std::int64_t a, std::int64_t b);

}  // namespace tessaphon::base
