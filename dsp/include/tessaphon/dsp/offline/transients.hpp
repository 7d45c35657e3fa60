#pragma once
// Finds where notes and hits start: a spectral-flux onset curve on quarter-tone bands, peaks
// picked against an adaptive threshold, each peak then placed on the sample where the energy of
// sample-to-sample differences rises.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::dsp {

// One triangular band filter over FFT bins: weights summing to 1.
struct BandFilter {
  std::vector<std::size_t> bins;
  std::vector<float> weights;
};

// One filter per run of three consecutive edges (lo, centre, hi): rising from lo to the centre,
// falling to hi, zero weights dropped, normalised to sum 1; a run with nothing left gives none.
std::vector<BandFilter> triangle_filters(std::span<const std::size_t> edges);

// Strictly increasing sample positions from the buffers' first sample. Only the first 64 channels
// are looked at; the sensitivity (0..1, NaN as 0.5) lowers the threshold as it rises. Audio shorter
// than one analysis frame (1024 samples at 44.1 or 48 kHz) has none.
std::vector<std::uint64_t> detect_transients(std::span<const std::vector<float>> channels,
                                             float rate, float sensitivity);

}  // namespace tessaphon::dsp
