#pragma once
// FLAC has no field for speaker positions; by convention a Vorbis comment
// "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x..." carries a WAVE speaker mask.
#include <cstdint>
#include <optional>
#include <span>

namespace tessaphon::audio {

// The mask of the first well-formed such comment in the body of a VORBIS_COMMENT block (without
// its 4-byte block header), or nothing.
std::optional<std::uint32_t> find_wave_channel_mask(std::span<const std::uint8_t> block);

// The mask FLAC implies for 1 to 8 channels; 0 for other counts.
std::uint32_t default_flac_channel_mask(std::uint32_t channels);

}  // namespace tessaphon::audio
