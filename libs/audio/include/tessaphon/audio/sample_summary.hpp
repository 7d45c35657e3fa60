#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace tessaphon::audio {

// The level summary of a run of samples. Samples that are not a number count nowhere; infinite
// samples count for the minimum and maximum but add nothing to the sum of squares.
struct RangeStats {
  double sum_squares = 0.0;
  float min = std::numeric_limits<float>::infinity();
  float max = -std::numeric_limits<float>::infinity();
  friend bool operator==(const RangeStats&, const RangeStats&) = default;
};

// The waveform overview of one channel, finest level first: level 0 holds one entry per block of
// 32 samples, every further level one entry per 4 entries of the level below (the last block or
// group may be shorter), up to a level of a single entry.
struct SampleSummary {
  std::vector<std::vector<RangeStats>> levels;
  std::uint64_t length = 0;  // samples of the channel
  friend bool operator==(const SampleSummary&, const SampleSummary&) = default;
};

inline constexpr std::size_t kSummaryBlockSamples = 32;
inline constexpr std::size_t kSummaryFanIn = 4;

// A channel without samples has no levels.
SampleSummary build_sample_summary(std::span<const float> samples);

// Both statistics together; a NaN extreme never wins over a number.
RangeStats combine(const RangeStats& a, const RangeStats& b);

// The statistics of samples [start, end) of the channel that `summary` describes, from at most a
// few records per level and the samples at the two ends; the end is clipped to the summary's
// length and to `samples`.
RangeStats range_stats(const SampleSummary& summary, std::span<const float> samples, std::uint64_t start,
                       std::uint64_t end);

}  // namespace tessaphon::audio
