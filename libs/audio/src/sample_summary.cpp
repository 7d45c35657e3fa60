#include "tessaphon/audio/sample_summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaphon::audio {
namespace {

// Comparisons with NaN are false, so a NaN never replaces a minimum or maximum.
void take_extremes(RangeStats& entry, float min, float max) {
  if (min < entry.min) entry.min = min;
  if (max > entry.max) entry.max = max;
}

RangeStats direct(std::span<const float> samples, std::uint64_t start, std::uint64_t end) {
  RangeStats stats;
  for (std::uint64_t i = start; i < end; ++i) {
    const float s = samples[i];
    if (std::isfinite(s)) stats.sum_squares += static_cast<double>(s) * static_cast<double>(s);
    take_extremes(stats, s, s);
  }
  return stats;
}

// One full block. Four running sums instead of one let the additions overlap; the sum of squares
// then differs from a single running sum only in its last bits.
RangeStats whole_block(const float* samples) {
  constexpr std::size_t kLanes = 4;
  double sums[kLanes] = {};
  float min = std::numeric_limits<float>::infinity();
  float max = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < kSummaryBlockSamples; i += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const float s = samples[i + lane];
      const double value = std::isfinite(s) ? static_cast<double>(s) : 0.0;
      sums[lane] += value * value;
      min = s < min ? s : min;
      max = s > max ? s : max;
    }
  }
  RangeStats stats;
  stats.sum_squares = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  stats.min = min;
  stats.max = max;
  return stats;
}

RangeStats record_at(const std::vector<RangeStats>& level, std::uint64_t index) {
  return index < level.size() ? level[index] : RangeStats{};
}

}  // namespace

RangeStats combine(const RangeStats& a, const RangeStats& b) {
  RangeStats out = a;
  out.sum_squares += b.sum_squares;
  if (std::isnan(out.min) || b.min < out.min) out.min = std::isnan(b.min) ? out.min : b.min;
  if (std::isnan(out.max) || b.max > out.max) out.max = std::isnan(b.max) ? out.max : b.max;
  return out;
}

RangeStats range_stats(const SampleSummary& summary, std::span<const float> samples, std::uint64_t start,
                       std::uint64_t end) {
  end = std::min({end, summary.length, static_cast<std::uint64_t>(samples.size())});
  if (start >= end) return {};
  std::uint64_t first = (start + kSummaryBlockSamples - 1) / kSummaryBlockSamples;
  std::uint64_t last = end / kSummaryBlockSamples;
  if (first >= last || summary.levels.empty()) return direct(samples, start, end);
  RangeStats stats = combine(direct(samples, start, first * kSummaryBlockSamples),
                             direct(samples, last * kSummaryBlockSamples, end));
  for (std::size_t level = 0; level < summary.levels.size(); ++level) {
    const auto& records = summary.levels[level];
    if (last - first < 8 || level + 1 == summary.levels.size()) {
      for (std::uint64_t i = first; i < last; ++i) stats = combine(stats, record_at(records, i));
      break;
    }
    while (first % kSummaryFanIn != 0) stats = combine(stats, record_at(records, first++));
    while (last % kSummaryFanIn != 0) stats = combine(stats, record_at(records, --last));
    first /= kSummaryFanIn;
    last /= kSummaryFanIn;
  }
  return stats;
}

SampleSummary build_sample_summary(std::span<const float> samples) {
  SampleSummary peaks;
  peaks.length = samples.size();
  if (samples.empty()) return peaks;

  std::vector<RangeStats> level((samples.size() + kSummaryBlockSamples - 1) / kSummaryBlockSamples);
  const std::size_t whole_blocks = samples.size() / kSummaryBlockSamples;
  for (std::size_t b = 0; b < whole_blocks; ++b) level[b] = whole_block(samples.data() + b * kSummaryBlockSamples);
  if (whole_blocks < level.size())
    level.back() = direct(samples, whole_blocks * kSummaryBlockSamples, samples.size());
  peaks.levels.push_back(std::move(level));

  while (peaks.levels.back().size() > 1) {
    const std::vector<RangeStats>& below = peaks.levels.back();
    std::vector<RangeStats> above((below.size() + kSummaryFanIn - 1) / kSummaryFanIn);
    for (std::size_t i = 0; i < below.size(); ++i) {
      RangeStats& entry = above[i / kSummaryFanIn];
      entry.sum_squares += below[i].sum_squares;
      take_extremes(entry, below[i].min, below[i].max);
    }
    peaks.levels.push_back(std::move(above));
  }
  return peaks;
}

}  // namespace tessaphon::audio
