#include "tessaphon/audio/channel_peaks.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::audio {
namespace {

// Comparisons with NaN are false, so a NaN never replaces a minimum or maximum.
void take_extremes(PeakEntry& entry, float min, float max) {
  if (min < entry.min) entry.min = min;
  if (max > entry.max) entry.max = max;
}

}  // namespace

ChannelPeaks build_channel_peaks(std::span<const float> samples) {
  ChannelPeaks peaks;
  peaks.frames = samples.size();
  if (samples.empty()) return peaks;

  std::vector<PeakEntry> level((samples.size() + kPeakBlockSamples - 1) / kPeakBlockSamples);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    PeakEntry& entry = level[i / kPeakBlockSamples];
    const float s = samples[i];
    if (std::isfinite(s)) entry.sum_squares += static_cast<double>(s) * static_cast<double>(s);
    take_extremes(entry, s, s);
  }
  peaks.levels.push_back(std::move(level));

  while (peaks.levels.back().size() > 1) {
    const std::vector<PeakEntry>& below = peaks.levels.back();
    std::vector<PeakEntry> above((below.size() + kPeakLevelFanIn - 1) / kPeakLevelFanIn);
    for (std::size_t i = 0; i < below.size(); ++i) {
      PeakEntry& entry = above[i / kPeakLevelFanIn];
      entry.sum_squares += below[i].sum_squares;
      take_extremes(entry, below[i].min, below[i].max);
    }
    peaks.levels.push_back(std::move(above));
  }
  return peaks;
}

}  // namespace tessaphon::audio
