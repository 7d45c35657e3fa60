#include "tessaphon/dsp/offline/transients.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tessaphon::dsp {
namespace {

using Channels = std::vector<std::vector<float>>;

std::vector<float> clicks(std::size_t frames, std::vector<std::size_t> at, float level = 1.0f) {
  std::vector<float> x(frames, 0.0f);
  for (const std::size_t i : at) x[i] = level;
  return x;
}

// Decaying 300 Hz tones starting at `at`.
std::vector<float> hits(std::size_t frames, std::vector<std::size_t> at, float level = 0.8f) {
  std::vector<float> x(frames, 0.0f);
  for (const std::size_t start : at)
    for (std::size_t i = start; i < frames && i < start + 9600; ++i) {
      const double t = static_cast<double>(i - start);
      x[i] += level * static_cast<float>(std::exp(-t / 2400.0) *
                                         std::sin(2 * std::numbers::pi * 300.0 * t / 48000.0));
    }
  return x;
}

TEST(TriangleFilters, WeightsRiseAndFallAndSumToOne) {
  const std::size_t edges[] = {2, 4, 8, 9};
  const auto filters = triangle_filters(edges);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].bins, (std::vector<std::size_t>{3, 4, 5, 6, 7}));
  // Raw weights 0.5, 1, 0.75, 0.5, 0.25: sum 3.
  EXPECT_FLOAT_EQ(filters[0].weights[0], 0.5f / 3.0f);
  EXPECT_FLOAT_EQ(filters[0].weights[1], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(filters[0].weights[4], 0.25f / 3.0f);
  EXPECT_EQ(filters[1].bins, (std::vector<std::size_t>{5, 6, 7, 8}));
  const std::size_t flat[] = {3, 3, 3};
  EXPECT_TRUE(triangle_filters(flat).empty()) << "a run with only zero weights gives no filter";
  EXPECT_TRUE(triangle_filters(std::span<const std::size_t>(edges, 2)).empty());
}

TEST(Transients, ClicksArePlacedJustBeforeTheirSample) {
  std::vector<std::size_t> at;
  for (std::size_t i = 12000; i < 4 * 48000; i += 24000) at.push_back(i);  // 2 Hz
  const auto found = detect_transients(Channels{clicks(4 * 48000, at)}, 48000.0f, 0.5f);
  ASSERT_EQ(found.size(), at.size());
  for (std::size_t k = 0; k < at.size(); ++k) EXPECT_EQ(found[k], at[k] - 23) << k;
}

TEST(Transients, HitsAreFoundInOrderAndCloseOnesCountOnce) {
  const std::vector<std::size_t> at = {10000, 40000, 41000,
                                       70000};  // the third is 20 ms after the second
  const auto found =
      detect_transients(Channels{hits(96000, at), hits(96000, at, 0.4f)}, 48000.0f, 0.5f);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_NEAR(static_cast<double>(found[0]), 10000.0, 48.0);
  EXPECT_NEAR(static_cast<double>(found[1]), 40000.0, 48.0);
  EXPECT_NEAR(static_cast<double>(found[2]), 70000.0, 48.0);
}

TEST(Transients, SensitivityFindsSofterOnsets) {
  // A loud hit, then soft ones riding on a steady tone.
  auto x = hits(144000, {10000}, 0.9f);
  const auto soft = hits(144000, {50000, 90000, 130000}, 0.002f);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] +=
        soft[i] + 0.05f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 48000.0));
  const auto strict = detect_transients(Channels{x}, 48000.0f, 0.0f);
  const auto keen = detect_transients(Channels{x}, 48000.0f, 1.0f);
  EXPECT_EQ(strict.size(), 1u) << "only the loud hit clears a delta of 10";
  EXPECT_EQ(keen.size(), 4u) << "a delta of 0.625 lets the soft ones through";
  EXPECT_EQ(detect_transients(Channels{x}, 48000.0f, NAN),
            detect_transients(Channels{x}, 48000.0f, 0.5f));
}

TEST(Transients, NothingToFind) {
  EXPECT_TRUE(detect_transients(Channels{clicks(1023, {500})}, 48000.0f, 0.5f).empty())
      << "shorter than a frame";
  EXPECT_TRUE(detect_transients(Channels{std::vector<float>(48000, 0.0f)}, 48000.0f, 1.0f).empty());
  EXPECT_TRUE(detect_transients(Channels{}, 48000.0f, 0.5f).empty());
}

TEST(Transients, ChannelsPastTheSixtyFourthAreIgnored) {
  Channels quiet(64, std::vector<float>(48000, 0.0f));
  quiet.push_back(clicks(48000, {24000}));
  EXPECT_TRUE(detect_transients(quiet, 48000.0f, 1.0f).empty());
  Channels bad = {clicks(48000, {24000})};
  bad[0][100] = NAN;
  bad[0][200] = INFINITY;
  for (const auto p : detect_transients(bad, 48000.0f, 0.5f)) EXPECT_LT(p, 48000u);
}

}  // namespace
}  // namespace tessaphon::dsp
