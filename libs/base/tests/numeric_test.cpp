#include "tessaphon/base/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaphon::base;

TEST(Numeric, RoundsHalfAwayFromZeroAndSaturates) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  struct Case { double in; std::int64_t out; };
  const Case cases[] = {
      {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {0.0, 0},
      {1e300, max}, {-1e300, min}, {INFINITY, max}, {NAN, 0},
      {9223372036854775808.0, max},   // 2^63 itself does not fit
      {-9223372036854775808.0, min},  // -2^63 does
  };
  for (const auto& c : cases) EXPECT_EQ(round_to_i64(c.in), c.out) << c.in;
}

TEST(Numeric, SaturatingArithmetic) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(saturating_add(max, 1), max);
  EXPECT_EQ(saturating_add(min, -1), min);
  EXPECT_EQ(saturating_sub(min, 1), min);
  EXPECT_EQ(saturating_sub(0, min), max);
  EXPECT_EQ(saturating_mul(max, -2), min);
  EXPECT_EQ(saturating_mul(3, 4), 12);
}
