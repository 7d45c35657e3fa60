#pragma once
// Sample-rate conversion of one channel of 32-bit float samples.
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::dsp {

// The number of output frames for `frames` input frames converted from `from` Hz to `to` Hz:
// frames × to ÷ from, rounded to nearest. Zero rates give the input length.
std::uint64_t resampled_length(std::uint64_t frames, std::uint32_t from, std::uint32_t to);

// Converts `input` from `from` Hz to `to` Hz with a Hann-windowed sinc kernel whose cut-off
// follows the lower of the two rates. Equal or zero rates return the input unchanged.
std::vector<float> resample_windowed_sinc(std::span<const float> input, std::uint32_t from, std::uint32_t to);

}  // namespace tessaphon::dsp
