#include "tessaphon/audio/sample_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tessaphon::audio {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<std::size_t> level_sizes(const SampleSummary& peaks) {
  std::vector<std::size_t> sizes;
  for (const auto& level : peaks.levels) sizes.push_back(level.size());
  return sizes;
}

TEST(SampleSummary, LevelShapeFollowsTheSampleCount) {
  struct Case {
    std::size_t samples;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {0, {}},
      {1, {1}},
      {32, {1}},
      {33, {2, 1}},  // a full block and a block of one sample
      {128, {4, 1}},
      {129, {5, 2, 1}},  // the last group of the second level holds one entry
      {32 * 16 + 1, {17, 5, 2, 1}},
  };
  for (const auto& c : cases) {
    const std::vector<float> samples(c.samples, 0.5f);
    const SampleSummary peaks = build_sample_summary(samples);
    EXPECT_EQ(level_sizes(peaks), c.sizes) << c.samples;
    EXPECT_EQ(peaks.length, c.samples);
  }
}

TEST(SampleSummary, BlocksSumSquaresAndKeepExtremes) {
  std::vector<float> samples(40, 0.0f);
  samples[0] = -0.5f;
  samples[3] = 0.25f;
  samples[31] = 1.0f;
  samples[32] = -2.0f;  // second block
  samples[39] = 3.0f;
  const SampleSummary peaks = build_sample_summary(samples);
  ASSERT_EQ(peaks.levels.size(), 2u);
  EXPECT_EQ(peaks.levels[0][0], (RangeStats{0.25 + 0.0625 + 1.0, -0.5f, 1.0f}));
  EXPECT_EQ(peaks.levels[0][1], (RangeStats{4.0 + 9.0, -2.0f, 3.0f}));
  EXPECT_EQ(peaks.levels[1][0], (RangeStats{1.3125 + 13.0, -2.0f, 3.0f}));
}

TEST(SampleSummary, NotANumberCountsNowhereAndInfinityOnlyForExtremes) {
  // One block of NaN only, one with an infinity and NaN, one ordinary.
  std::vector<float> samples(96, kNaN);
  samples[32] = -kInf;
  samples[33] = 0.5f;
  for (std::size_t i = 64; i < 96; ++i) samples[i] = 0.125f;
  const SampleSummary peaks = build_sample_summary(samples);
  ASSERT_EQ(level_sizes(peaks), (std::vector<std::size_t>{3, 1}));
  EXPECT_EQ(peaks.levels[0][0], RangeStats{});  // nothing counted: +inf / -inf
  EXPECT_EQ(peaks.levels[0][1], (RangeStats{0.25, -kInf, 0.5f}));
  EXPECT_EQ(peaks.levels[0][2], (RangeStats{32 * 0.015625, 0.125f, 0.125f}));
  EXPECT_EQ(peaks.levels[1][0], (RangeStats{0.25 + 0.5, -kInf, 0.5f}));
}

}  // namespace
}  // namespace tessaphon::audio
