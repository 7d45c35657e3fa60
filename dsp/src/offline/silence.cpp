#include "tessaphon/dsp/offline/silence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {
namespace {

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::uint64_t not_negative(std::int64_t v) {
  return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

}  // namespace

SilenceScanner new_silence_scanner(float threshold_db, std::int64_t min_length) {
  SilenceScanner s;
  s.min_gap = not_negative(min_length);
  s.threshold = db_to_gain(std::isnan(threshold_db) ? -48.0f : threshold_db);
  return s;
}

void scan_silence_chunk(SilenceScanner& s, std::span<const std::vector<float>> buffers) {
  std::size_t n = 0;
  for (const auto& b : buffers) n = std::max(n, b.size());
  const std::uint64_t gap = std::max<std::uint64_t>(s.min_gap, 1);
  for (std::size_t i = 0; i < n; ++i) {
    bool loud = false;
    for (const auto& b : buffers) {
      if (i < b.size() && is_finite(b[i]) && std::abs(b[i]) > s.threshold) {
        loud = true;
        break;
      }
    }
    if (!loud) continue;
    const std::uint64_t d = add_saturating(s.position, i);
    if (s.in_region && d - s.last_loud <= gap) {
      s.last_loud = d;
      continue;
    }
    if (s.in_region) s.regions.emplace_back(s.region_start, add_saturating(s.last_loud, 1));
    s.in_region = true;
    s.region_start = d;
    s.last_loud = d;
  }
  s.position = add_saturating(s.position, n);
}

std::vector<SampleRegion> finish_silence_scan(SilenceScanner s, std::int64_t pad_before,
                                              std::int64_t pad_after) {
  if (s.in_region) s.regions.emplace_back(s.region_start, add_saturating(s.last_loud, 1));
  const std::uint64_t before = not_negative(pad_before), after = not_negative(pad_after);
  std::vector<SampleRegion> out;
  for (const auto& [start, end] : s.regions) {
    const std::uint64_t padded_start = start > before ? start - before : 0;
    const std::uint64_t padded_end = std::min(add_saturating(end, after), s.position);
    if (!out.empty() && out.back().second >= padded_start) {
      out.back().second = std::max(out.back().second, padded_end);
    } else {
      out.emplace_back(padded_start, padded_end);
    }
  }
  return out;
}

}  // namespace tessaphon::dsp
