#include "tessaphon/dsp/resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessaphon::dsp {
namespace {

TEST(Resample, LengthsFollowTheRateRatio) {
  struct Case {
    std::uint64_t frames;
    std::uint32_t from, to;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {44100, 44100, 48000, 48000}, {48000, 48000, 44100, 44100}, {3, 8000, 1024000, 384},
      {1, 44100, 48000, 1},          {0, 44100, 48000, 0},         {10, 0, 48000, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(resampled_length(c.frames, c.from, c.to), c.expected);
}

TEST(Resample, KeepsALowToneAndItsLevel) {
  std::vector<float> tone(4410);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 441.0 * i / 44100.0));
  }
  const auto out = resample_windowed_sinc(tone, 44100, 48000);
  ASSERT_EQ(out.size(), 4800u);
  for (std::size_t i = 200; i < 4600; i += 37) {  // away from the edges
    EXPECT_NEAR(out[i], 0.5 * std::sin(2 * std::numbers::pi * 441.0 * i / 48000.0), 2e-3) << i;
  }
  EXPECT_EQ(resample_windowed_sinc(tone, 44100, 44100), tone);
}

}  // namespace
}  // namespace tessaphon::dsp
