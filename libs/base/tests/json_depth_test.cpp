#include "tessaphon/base/json_depth.hpp"

#include <gtest/gtest.h>

#include <string>

using tessaphon::base::find_json_nesting_overflow;

TEST(JsonDepth, FindsTheFirstBracketPastTheLimit) {
  EXPECT_EQ(find_json_nesting_overflow("[[1]]", 2), std::nullopt);
  EXPECT_EQ(find_json_nesting_overflow("[[[1]]]", 2), std::optional<std::size_t>(2));
  EXPECT_EQ(find_json_nesting_overflow("{\"a\":{\"b\":[]}}", 2), std::optional<std::size_t>(10));
  // Brackets inside strings, escaped quotes included, do not count.
  EXPECT_EQ(find_json_nesting_overflow("[\"[[[\\\"[[[\"]", 1), std::nullopt);
  // Siblings do not add up.
  EXPECT_EQ(find_json_nesting_overflow("[[],[],[]]", 2), std::nullopt);
  const std::string deep(100000, '[');
  EXPECT_EQ(find_json_nesting_overflow(deep, 128), std::optional<std::size_t>(128));
}
