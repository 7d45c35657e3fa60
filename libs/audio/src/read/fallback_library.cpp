// The general decoding library's names and error codes in the reader's terms.
#include "tessaphon/audio/fallback_library.hpp"

extern "C" {
#include <libavutil/error.h>
}

#include <fmt/core.h>

namespace tessaphon::audio {

std::string_view fallback_container_name(std::string_view library_name) {
  if (library_name.starts_with("mov")) return "isomp4";
  if (library_name == "wav" || library_name == "w64") return "wave";
  return library_name;
}

AudioError audio_error_from_library(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  switch (code) {
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
    case AVERROR(ENOSYS):
      return AudioError::unsupported(text);
    case AVERROR(ENOMEM):
      return AudioError::too_large(text);
    default:
      return AudioError::malformed(fmt::format("decoding library: {}", text));
  }
}

}  // namespace tessaphon::audio
