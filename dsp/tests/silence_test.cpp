#include "tessaphon/dsp/offline/silence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tessaphon::dsp {
namespace {

using Regions = std::vector<SampleRegion>;

// `length` samples of silence with full-scale samples at `loud`, scanned in chunks of `chunk`.
Regions scan(std::size_t length, std::vector<std::size_t> loud, std::int64_t min_length,
             std::int64_t before, std::int64_t after, std::size_t chunk = 64,
             float threshold_db = -48.0f) {
  std::vector<float> x(length, 0.0f);
  for (const std::size_t i : loud) x[i] = 1.0f;
  auto s = new_silence_scanner(threshold_db, min_length);
  for (std::size_t start = 0; start < length; start += chunk) {
    const std::vector<std::vector<float>> piece = {
        std::vector<float>(x.begin() + start, x.begin() + std::min(length, start + chunk))};
    scan_silence_chunk(s, piece);
  }
  return finish_silence_scan(std::move(s), before, after);
}

TEST(StripSilence, RegionsArePaddedHeldAndMerged) {
  struct Case {
    const char* what;
    std::vector<std::size_t> loud;
    std::int64_t min_length, before, after;
    Regions regions;
  };
  const Case cases[] = {
      {"silence, even padded", {}, 10, 5, 20, {}},
      {"one sample, padded", {100}, 0, 5, 20, {{95, 121}}},
      {"50 apart with a gap of 50 join", {100, 150}, 50, 0, 0, {{100, 151}}},
      {"51 apart split", {100, 151}, 50, 0, 0, {{100, 101}, {151, 152}}},
      {"gap 0 joins only neighbours", {100, 101, 103}, 0, 0, 0, {{100, 102}, {103, 104}}},
      {"a start before 0 is 0", {2}, 0, 5, 0, {{0, 3}}},
      {"padding past the end stops at the end", {995}, 0, 0, 50, {{995, 1000}}},
      {"pads that touch merge", {100, 120}, 0, 10, 9, {{90, 130}}},
      {"pads one short of touching stay apart", {100, 121}, 0, 10, 9, {{90, 110}, {111, 131}}},
      {"negative pads count as 0", {100}, -4, -5, -6, {{100, 101}}},
      {"a region across a chunk border stays one", {60, 63, 64, 70}, 8, 0, 0, {{60, 71}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scan(1000, c.loud, c.min_length, c.before, c.after), c.regions) << c.what;
}

TEST(StripSilence, ThresholdsAndSamplesThatAreNotNumbers) {
  auto s = new_silence_scanner(-6.0f, 0);
  EXPECT_NEAR(s.threshold, 0.501f, 0.001f);
  const std::vector<std::vector<float>> chunk = {
      {0.5f, NAN, INFINITY, -INFINITY, -0.6f, 0.0f},
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f},  // longer than the first
  };
  scan_silence_chunk(s, chunk);
  EXPECT_EQ(s.position, 8u);
  EXPECT_EQ(finish_silence_scan(s, 0, 0), (Regions{{4, 5}, {7, 8}}));

  EXPECT_EQ(new_silence_scanner(NAN, 0).threshold, new_silence_scanner(-48.0f, 0).threshold);
  auto every = new_silence_scanner(-200.0f, 0);
  EXPECT_EQ(every.threshold, 0.0f);
  scan_silence_chunk(every, std::vector<std::vector<float>>{{0.0f, 1e-30f, 0.0f}});
  EXPECT_EQ(finish_silence_scan(every, 0, 0), (Regions{{1, 2}}));
}

TEST(StripSilence, SkippedAudioAndHugePadsSaturate) {
  auto s = new_silence_scanner(-48.0f, 0);
  s.position = std::numeric_limits<std::uint64_t>::max() - 4;
  scan_silence_chunk(s,
                     std::vector<std::vector<float>>{{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}});
  EXPECT_EQ(s.position, std::numeric_limits<std::uint64_t>::max());
  const auto regions = finish_silence_scan(s, std::numeric_limits<std::int64_t>::max(),
                                           std::numeric_limits<std::int64_t>::max());
  ASSERT_EQ(regions.size(), 1u);
  constexpr std::uint64_t kLoudAt = std::numeric_limits<std::uint64_t>::max() - 3;
  EXPECT_EQ(regions[0], (SampleRegion{kLoudAt - std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::uint64_t>::max()}));
  auto empty = new_silence_scanner(-48.0f, 0);
  scan_silence_chunk(empty, {});
  EXPECT_TRUE(finish_silence_scan(empty, 10, 10).empty());
}

}  // namespace
}  // namespace tessaphon::dsp
