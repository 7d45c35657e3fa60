#pragma once
// A whole audio file written into memory in one step, for callers that hold the audio already.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/write_settings.hpp"

namespace tessaphon::audio {

// The bytes of a complete file of `settings.format` holding `channels` (planar, one slice per
// channel) at `sample_rate`. The frame count is the length of the shortest channel.
std::expected<std::vector<std::uint8_t>, AudioError> encode_audio_to_memory(
    std::span<const std::span<const float>> channels, std::uint32_t sample_rate, const AudioWriteSettings& settings);

}  // namespace tessaphon::audio
