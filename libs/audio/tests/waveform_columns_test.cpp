// Range statistics from the summary pyramid, and the per-column values of waveform views.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tessaphon/audio/sample_summary.hpp"
#include "tessaphon/audio/waveform_columns.hpp"

namespace tessaphon::audio {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

RangeStats by_hand(const std::vector<float>& samples, std::uint64_t start, std::uint64_t end) {
  RangeStats stats;
  for (std::uint64_t i = start; i < std::min<std::uint64_t>(end, samples.size()); ++i) {
    const float s = samples[i];
    if (std::isfinite(s)) stats.sum_squares += double{s} * double{s};
    if (s < stats.min) stats.min = s;
    if (s > stats.max) stats.max = s;
  }
  return stats;
}

TEST(RangeStats, PyramidAnswersEqualADirectPass) {
  std::vector<float> samples(1'000'003);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(0.001f * static_cast<float>(i)) * (i % 7 == 0 ? 0.5f : 1.0f);
  samples[777'777] = 1.5f;
  samples[12] = -1.25f;
  const auto summary = build_sample_summary(samples);
  const std::pair<std::uint64_t, std::uint64_t> ranges[] = {
      {0, samples.size()}, {5, 27}, {31, 33}, {13, 999'001}, {640, 640 + 32 * 4 * 9}, {777'000, 800'000}, {0, 5'000'000}};
  for (const auto& [start, end] : ranges) {
    const auto fast = range_stats(summary, samples, start, end);
    const auto slow = by_hand(samples, start, end);
    EXPECT_EQ(fast.min, slow.min) << start << ".." << end;
    EXPECT_EQ(fast.max, slow.max) << start << ".." << end;
    EXPECT_NEAR(fast.sum_squares, slow.sum_squares, 1e-9 * slow.sum_squares) << start << ".." << end;
  }
  EXPECT_EQ(range_stats(summary, samples, 10, 10), RangeStats{});
  EXPECT_EQ(range_stats(summary, samples, 2'000'000, 3'000'000), RangeStats{});
}

TEST(RangeStats, NotANumberNeverWinsAndInfinityAddsNothing) {
  std::vector<float> samples(256, 0.25f);
  samples[40] = std::numeric_limits<float>::quiet_NaN();
  samples[200] = kInf;
  const auto summary = build_sample_summary(samples);
  const auto stats = range_stats(summary, samples, 0, 256);
  EXPECT_EQ(stats.min, 0.25f);
  EXPECT_EQ(stats.max, kInf);
  EXPECT_DOUBLE_EQ(stats.sum_squares, 254 * 0.0625);
}

TEST(WaveformColumns, PeaksAndLevelsPerColumn) {
  std::vector<float> samples(100, 0.0f);
  for (std::size_t i = 50; i < 100; ++i) samples[i] = (i % 2 == 0) ? 0.5f : -0.5f;
  const auto summary = build_sample_summary(samples);
  ColumnRequest request;
  request.summary = &summary;
  request.samples = samples;
  request.first_column = 0;
  request.end_column = 8;
  request.start = -25.0;  // column 0 lies wholly before the file
  request.samples_per_column = 20.0;
  request.limit = 100.0;
  std::vector<PeakColumn> peaks(8);
  std::size_t next = 0;
  peak_columns(request, peaks, next);
  EXPECT_EQ(next, 8u);
  EXPECT_EQ(peaks[0], PeakColumn{});                // before position 0
  EXPECT_EQ(peaks[1], (PeakColumn{1, 0.0f, 0.0f}));  // silence
  EXPECT_EQ(peaks[3], (PeakColumn{1, -0.5f, 0.5f}));
  EXPECT_EQ(peaks[6], (PeakColumn{1, -0.5f, 0.5f}));  // starts before the limit
  EXPECT_EQ(peaks[7], PeakColumn{});                  // wholly after it

  std::vector<RmsColumn> levels(8);
  next = 0;
  rms_columns(request, levels, next);
  EXPECT_EQ(levels[1], (RmsColumn{1, 0.0f}));
  EXPECT_NEAR(levels[4].level, 0.5f, 0.02f);
  EXPECT_EQ(levels[7], RmsColumn{});

  // Zoomed in below one sample, the column shows the values interpolated at its edges.
  std::vector<float> ramp = {0.0f, 1.0f};
  const auto ramp_summary = build_sample_summary(ramp);
  ColumnRequest narrow{&ramp_summary, ramp, 0, 1, 0.25, 0.5, 0.0, std::numeric_limits<double>::quiet_NaN(), true};
  PeakColumn one[1];
  next = 0;
  peak_columns(narrow, one, next);
  EXPECT_EQ(one[0].present, 1u);
  EXPECT_FLOAT_EQ(one[0].min, 0.25f);
  EXPECT_FLOAT_EQ(one[0].max, 0.75f);  // no whole sample inside: the edges alone

  request.enabled = false;
  next = 0;
  peak_columns(request, peaks, next);
  for (const auto& p : peaks) EXPECT_EQ(p, PeakColumn{});
}

}  // namespace
}  // namespace tessaphon::audio
