#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/encode_options.hpp"

namespace tessaphon::audio {

// The header of an AIFF file (AIFF-C with "fl32" for 32-bit float) for `frames` frames: FORM,
// the format version (AIFF-C only), COMM and the SSND chunk's header. The caller appends the
// interleaved big-endian samples and a zero pad byte when their length is odd; the FORM size
// counts that byte, the SSND size does not.
std::expected<std::vector<std::uint8_t>, AudioError> write_aiff(std::uint64_t channels,
                                                                std::uint32_t sample_rate,
                                                                BitDepth depth,
                                                                std::uint64_t frames);

// An integer sample rate as the 80-bit extended number of the COMM chunk (exact; 0 as zeros).
std::array<std::uint8_t, 10> aiff_extended_rate(std::uint32_t sample_rate);

}  // namespace tessaphon::audio
