#include <gtest/gtest.h>

#include "tessaphon/mix/delay_line.hpp"

namespace tessaphon::mix {
namespace {

std::vector<float> impulse(std::size_t n, std::size_t at) {
  std::vector<float> v(n, 0.0f);
  v[at] = 1.0f;
  return v;
}

TEST(DelayLine, MovesAnImpulseByTheDelayAndZeroLeavesItAlone) {
  for (const std::uint64_t delay : {0u, 3u, 700u}) {
    DelayLine line;
    delay_line_resize(line, delay, 1);
    std::vector<std::vector<float>> b{impulse(512, 10)};
    std::vector<std::vector<float>> b2{std::vector<float>(512, 0.0f)};
    delay_line_process(line, b, 512);
    delay_line_process(line, b2, 512);
    std::vector<float> joined = b[0];
    joined.insert(joined.end(), b2[0].begin(), b2[0].end());
    for (std::size_t i = 0; i < joined.size(); ++i) {
      EXPECT_EQ(joined[i], i == 10 + delay ? 1.0f : 0.0f) << "delay " << delay << " sample " << i;
    }
  }
}

TEST(DelayLine, GrowingKeepsTheHeldSignalContinuousAndTheDelayIsCapped) {
  DelayLine line;
  delay_line_resize(line, 100, 1);
  std::vector<std::vector<float>> b{std::vector<float>(64, 0.0f)};
  for (std::size_t i = 0; i < 64; ++i) b[0][i] = static_cast<float>(i + 1);
  delay_line_process(line, b, 64);
  delay_line_resize(line, 5000, 1);
  // The ramp written before the change comes out 5000 samples after it was written.
  std::vector<float> out;
  for (int k = 0; k < 100; ++k) {
    std::vector<std::vector<float>> z{std::vector<float>(64, 0.0f)};
    delay_line_process(line, z, 64);
    out.insert(out.end(), z[0].begin(), z[0].end());
  }
  ASSERT_GT(out.size(), 5000u);
  EXPECT_EQ(out[5000 - 64], 1.0f);
  EXPECT_EQ(out[5000 - 64 + 63], 64.0f);
  delay_line_resize(line, std::uint64_t{1} << 30, 1);
  EXPECT_EQ(line.delay, kMaxDelay);
}

}  // namespace
}  // namespace tessaphon::mix
