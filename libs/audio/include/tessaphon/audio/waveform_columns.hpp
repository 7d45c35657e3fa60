#pragma once
// The values a waveform view draws per screen column: the peak envelope or the RMS level of the
// samples each column covers, at a cost per column that does not grow with the zoom.
#include <cstdint>
#include <span>

#include "tessaphon/audio/sample_summary.hpp"

namespace tessaphon::audio {

struct ColumnRequest {
  const SampleSummary* summary = nullptr;
  std::span<const float> samples;
  std::uint64_t first_column = 0;
  std::uint64_t end_column = 0;  // exclusive
  double start = 0.0;            // sample position of column 0
  double samples_per_column = 1.0;
  double extra_width = 0.0;  // added to each column's end
  double limit = 0.0;        // positions beyond it hold no audio; NaN: no limit
  bool enabled = true;
};

struct PeakColumn {
  std::uint32_t present = 0;
  float min = 0.0f;
  float max = 0.0f;
  friend bool operator==(const PeakColumn&, const PeakColumn&) = default;
};

struct RmsColumn {
  std::uint32_t present = 0;
  float level = 0.0f;
  friend bool operator==(const RmsColumn&, const RmsColumn&) = default;
};

// One slot per column from `out[next]` on; `next` moves past the slots written.
void peak_columns(const ColumnRequest& request, std::span<PeakColumn> out, std::size_t& next);
void rms_columns(const ColumnRequest& request, std::span<RmsColumn> out, std::size_t& next);

}  // namespace tessaphon::audio
