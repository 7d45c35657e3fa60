#pragma once
// Finds the loud regions of audio that arrives in chunks, for cutting away the silence between
// them. Positions are sample indices from the start of the scanned range; additions saturate.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tessaphon::dsp {

using SampleRegion = std::pair<std::uint64_t, std::uint64_t>;  // start, end (exclusive)

struct SilenceScanner {
  bool in_region = false;
  std::uint64_t region_start = 0;
  std::vector<SampleRegion> regions;  // finished, in order
  std::uint64_t min_gap = 1;   // a quiet run of at most this many samples keeps a region open
  std::uint64_t position = 0;  // first sample of the next chunk; the length scanned so far
  std::uint64_t last_loud = 0;
  float threshold = 0.0f;  // linear; a sample is loud when its magnitude is above it
};

// A scanner for a threshold in dB (NaN as -48 dB; -144 and below makes every non-zero sample loud)
// and a minimum region length in samples (negative as 0).
SilenceScanner new_silence_scanner(float threshold_db, std::int64_t min_length);

// Scans one chunk; the buffers may differ in length, and the chunk spans the longest.
void scan_silence_chunk(SilenceScanner& scanner, std::span<const std::vector<float>> buffers);

// Closes any open region and returns the regions widened by the pads (negative as 0), held to
// the scanned length, with regions that overlap or touch merged.
std::vector<SampleRegion> finish_silence_scan(SilenceScanner scanner, std::int64_t pad_before,
                                              std::int64_t pad_after);

}  // namespace tessaphon::dsp
