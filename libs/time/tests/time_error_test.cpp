#include <gtest/gtest.h>

#include <limits>

#include "tessaphon/time/time_error.hpp"

namespace tessaphon::time {
namespace {

TEST(TimeErrorText, Sentences) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    TimeError error;
    const char* text;
  };
  const Case cases[] = {
      {{TimeError::Parse{"1:-5", "Min:Secs"}}, "cannot parse `1:-5` as a Min:Secs value"},
      {{TimeError::InvalidSampleRate{7999}}, "invalid sample rate 7999"},
      {{TimeError::InvalidTempo{4.9}}, "invalid tempo 4.9"},
      {{TimeError::InvalidTempo{1200}}, "invalid tempo 1200"},
      {{TimeError::InvalidTempo{nan}}, "invalid tempo NaN"},
      {{TimeError::InvalidTempo{-inf}}, "invalid tempo -inf"},
      {{TimeError::InvalidTempo{1e20}}, "invalid tempo 100000000000000000000"},
      {{TimeError::InvalidTempo{0.0001}}, "invalid tempo 0.0001"},
      {{TimeError::InvalidMeter{65, 4}}, "invalid meter 65/4"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

}  // namespace
}  // namespace tessaphon::time
