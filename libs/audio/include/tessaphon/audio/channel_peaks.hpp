#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace tessaphon::audio {

// The level summary of a run of samples. Samples that are not a number count nowhere; infinite
// samples count for the minimum and maximum but add nothing to the sum of squares.
struct PeakEntry {
  double sum_squares = 0.0;
  float min = std::numeric_limits<float>::infinity();
  float max = -std::numeric_limits<float>::infinity();
  friend bool operator==(const PeakEntry&, const PeakEntry&) = default;
};

// The waveform overview of one channel, finest level first: level 0 holds one entry per block of
// 32 samples, every further level one entry per 4 entries of the level below (the last block or
// group may be shorter), up to a level of a single entry.
struct ChannelPeaks {
  std::vector<std::vector<PeakEntry>> levels;
  std::uint64_t frames = 0;
  friend bool operator==(const ChannelPeaks&, const ChannelPeaks&) = default;
};

inline constexpr std::size_t kPeakBlockSamples = 32;
inline constexpr std::size_t kPeakLevelFanIn = 4;

// A channel without samples has no levels.
ChannelPeaks build_channel_peaks(std::span<const float> samples);

}  // namespace tessaphon::audio
