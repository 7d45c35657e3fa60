#pragma once
// The names and errors of the general decoding library in the library's own terms.
#include <string_view>

#include "tessaphon/audio/audio_error.hpp"

namespace tessaphon::audio {

// The library's demuxer name as the reader's checks know it: "isomp4" for the ISO base media
// family, "wave" for WAVE, the name itself otherwise ("flac", "caf", "ogg"...).
std::string_view fallback_container_name(std::string_view library_name);

// A library error code: a refused feature is `Unsupported` with the library's short text, running
// out of memory `TooLarge`, everything else a broken file.
AudioError audio_error_from_library(int code);

}  // namespace tessaphon::audio
