#include <gtest/gtest.h>

#include "tessaphon/time/frame_rate.hpp"

namespace tessaphon::time {
namespace {

TEST(FrameRateNames, EveryVariantRoundTripsByNameAndIndex) {
  for (std::uint8_t i = 0; i < kFrameRateCount; ++i) {
    const auto rate = frame_rate_from_index(i);
    ASSERT_TRUE(rate) << int(i);
    EXPECT_EQ(frame_rate_from_name(frame_rate_name(*rate)), rate);
  }
  EXPECT_FALSE(frame_rate_from_index(15));
  EXPECT_EQ(frame_rate_name(FrameRate::Fps29_97Drop), "Fps29_97Drop");
  EXPECT_EQ(frame_rate_from_name("Fps29_97Drop"), FrameRate::Fps29_97Drop);
  EXPECT_FALSE(frame_rate_from_name("fps25"));
  EXPECT_FALSE(frame_rate_from_name("Fps25 "));
}

TEST(FrameRateTable, RatesAndNominalFrames) {
  struct Case {
    FrameRate rate;
    std::uint32_t num, den, nominal;
    bool drop;
    std::uint32_t dropped;
  };
  const Case cases[] = {
      {FrameRate::Fps23_976, 24000, 1001, 24, false, 0},
      {FrameRate::Fps25, 25, 1, 25, false, 0},
      {FrameRate::Fps29_97, 30000, 1001, 30, false, 0},
      {FrameRate::Fps29_97Drop, 30000, 1001, 30, true, 2},
      {FrameRate::Fps59_94Drop, 60000, 1001, 60, true, 4},
      {FrameRate::Fps100, 100, 1, 100, false, 0},
      {FrameRate::Fps119_88, 120000, 1001, 120, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame_rate_num(c.rate), c.num) << frame_rate_name(c.rate);
    EXPECT_EQ(frame_rate_den(c.rate), c.den) << frame_rate_name(c.rate);
    EXPECT_EQ(nominal_fps(c.rate), c.nominal) << frame_rate_name(c.rate);
    EXPECT_EQ(is_drop_frame(c.rate), c.drop) << frame_rate_name(c.rate);
    EXPECT_EQ(dropped_frames_per_minute(c.rate), c.dropped) << frame_rate_name(c.rate);
  }
}

}  // namespace
}  // namespace tessaphon::time
