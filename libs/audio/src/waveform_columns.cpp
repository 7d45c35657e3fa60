#include "tessaphon/audio/waveform_columns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kMaxIndex = std::numeric_limits<std::uint64_t>::max();

// Positions become sample indices saturating at both ends.
std::uint64_t to_index(double position) {
  if (!(position > 0.0)) return 0;
  if (position >= 18446744073709551615.0) return kMaxIndex;
  return static_cast<std::uint64_t>(position);
}

struct Span {
  double start = 0.0;
  double end = 0.0;
};

// The clipped positions a column covers, or nothing when it shows no audio.
std::optional<Span> column_span(const ColumnRequest& r, std::uint64_t column) {
  if (!r.enabled) return std::nullopt;
  const double x0 = static_cast<double>(column) * r.samples_per_column + r.start;
  const double x1 = static_cast<double>(column + 1) * r.samples_per_column + r.start + r.extra_width;
  if (x1 < 0.0 || r.limit < x0) return std::nullopt;
  return Span{std::max(x0, 0.0), std::isnan(r.limit) ? x1 : std::min(x1, r.limit)};
}

float value_at(std::span<const float> samples, double position) {
  const auto j = to_index(std::floor(position));
  const float here = j < samples.size() ? samples[j] : 0.0f;
  const float next = j + 1 < samples.size() ? samples[j + 1] : here;
  return static_cast<float>(here + (position - static_cast<double>(j)) * (next - here));
}

}  // namespace

void peak_columns(const ColumnRequest& request, std::span<PeakColumn> out, std::size_t& next) {
  for (std::uint64_t column = request.first_column; column < request.end_column && next < out.size(); ++column) {
    PeakColumn& slot = out[next++];
    const auto span = request.summary != nullptr ? column_span(request, column) : std::nullopt;
    if (!span) {
      slot = PeakColumn{};
      continue;
    }
    const auto end = to_index(std::floor(span->end));
    RangeStats stats = range_stats(*request.summary, request.samples, to_index(std::ceil(span->start)),
                                   end == kMaxIndex ? end : end + 1);
    for (const double edge : {span->start, span->end}) {
      const float value = value_at(request.samples, edge);
      stats = combine(stats, RangeStats{0.0, value, value});
    }
    if (stats.min > stats.max || std::isnan(stats.min) || std::isnan(stats.max)) stats.min = stats.max = 0.0f;
    slot = PeakColumn{1, stats.min, stats.max};
  }
}

void rms_columns(const ColumnRequest& request, std::span<RmsColumn> out, std::size_t& next) {
  for (std::uint64_t column = request.first_column; column < request.end_column && next < out.size(); ++column) {
    RmsColumn& slot = out[next++];
    const auto span = request.summary != nullptr ? column_span(request, column) : std::nullopt;
    if (!span) {
      slot = RmsColumn{};
      continue;
    }
    const auto lo = to_index(std::floor(span->start));
    auto hi = to_index(std::ceil(span->end));
    hi = hi == kMaxIndex ? hi : hi + 1;
    hi = std::min({hi, request.summary->length, static_cast<std::uint64_t>(request.samples.size())});
    const auto stats = range_stats(*request.summary, request.samples, lo, hi);
    const double count = hi > lo ? static_cast<double>(hi - lo) : 0.0;
    slot = RmsColumn{1, static_cast<float>(std::sqrt(stats.sum_squares / std::max(count, 1.0)))};
  }
}

}  // namespace tessaphon::audio
