#pragma once
// A whole audio file written into memory in one step, for callers that hold the audio already.
#include <cstdint>
#include <expected>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/decoded_audio.hpp"
#include "tessaphon/audio/encode_options.hpp"

namespace tessaphon::audio {

// The bytes of a complete file of `options.format` holding `buffer`. The frame count is the
// length of the shortest plane.
std::expected<std::vector<std::uint8_t>, AudioError> encode_audio_file(const AudioBuffer& buffer,
                                                                       const EncodeOptions& options);

}  // namespace tessaphon::audio
