#include <gtest/gtest.h>

#include <string>

#include "tessaphon/time/timecode_parse.hpp"

namespace tessaphon::time {

void PrintTo(const TimecodeFields& t, std::ostream* os);

namespace {

using Ints = std::vector<std::int64_t>;

TimecodeFields tc(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f, bool neg = false) {
  return {h, m, s, f, neg};
}

TEST(TimecodeParse, Accepted) {
  struct Case {
    std::string text;
    TimecodeFields fields;
  };
  const Case cases[] = {
      {" 01:02:03:04  ", tc(1, 2, 3, 4)},
      {"01;00;00;00", tc(1, 0, 0, 0)},
      {"1:2", tc(0, 0, 1, 2)},
      {"25", tc(0, 0, 0, 25)},
      {"-1:00", tc(0, 0, 1, 0, true)},
      {"1 : 2", tc(0, 0, 1, 2)},  // pieces are trimmed
      {"+1:+2", tc(0, 0, 1, 2)},
      {"1:-0", tc(0, 0, 1, 0)},
      {"99:99:99:99", tc(99, 99, 99, 99)},  // no range checks here
      {"1.2:3;4", tc(1, 2, 3, 4)},          // the three separators mean the same
      {"\u3000-1:2\u00a0", tc(0, 0, 1, 2, true)},
      {"1:" + std::string(78, '0') , tc(0, 0, 1, 0)},  // a body of exactly 80 bytes
      {"-1:" + std::string(78, '0') , tc(0, 0, 1, 0, true)},
  };
  for (const auto& c : cases) {
    const auto r = parse_timecode(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error().text();
    EXPECT_EQ(*r, c.fields) << c.text;
  }
}

TEST(TimecodeParse, RefusedWithTheInputAsGiven) {
  const std::string too_long = std::string(81, '1');
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"1:2:3:4:5", "cannot parse `1:2:3:4:5` as a timecode value"},
      {"1..2", "cannot parse `1..2` as a timecode value"},
      {"", "cannot parse `` as a timecode value"},
      {" - ", "cannot parse ` - ` as a timecode value"},
      {"1:-2", "cannot parse `1:-2` as a timecode value"},
      {"--1", "cannot parse `--1` as a timecode value"},
      {"1:x", "cannot parse `1:x` as a timecode value"},
      {"1:2 3", "cannot parse `1:2 3` as a timecode value"},
      {std::string(80, '9'), "cannot parse `" + std::string(80, '9') + "` as a timecode value"},
      {too_long, "cannot parse `timecode is too long` as a timecode value"},
      {"-" + too_long, "cannot parse `timecode is too long` as a timecode value"},
      {"9223372036854775808", "cannot parse `9223372036854775808` as a timecode value"},
  };
  for (const auto& c : cases) {
    const auto r = parse_timecode(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().text(), c.message);
  }
}

TEST(TimecodeParse, SplitIntegerFields) {
  struct Case {
    std::string text;
    std::optional<Ints> values;
  };
  const Case cases[] = {
      {"3| 2| 480", Ints{3, 2, 480}},
      {"3||2", Ints{3, 2}},
      {"", Ints{}},
      {"|. |", Ints{}},
      {"-3|+2", Ints{-3, 2}},
      {"3|x|2", std::nullopt},
      {"x", std::nullopt},
      {"3|+|2", std::nullopt},
      {"3|\t2", std::nullopt},  // pieces are not trimmed
      {"9223372036854775807.-9223372036854775808", Ints{INT64_MAX, INT64_MIN}},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(split_integer_fields(c.text, U'|', U'.', U' '), c.values) << c.text;
  // Separators are whole characters, not bytes.
  EXPECT_EQ(split_integer_fields("1\u20142", U'\u2014', U'|', U'|'), (Ints{1, 2}));
}

}  // namespace
}  // namespace tessaphon::time
