#include "tessaphon/audio/audio_error.hpp"

#include <utility>

namespace tessaphon::audio {

AudioError AudioError::unsupported(std::string text) {
  return {AudioErrorKind::Unsupported, std::move(text)};
}
AudioError AudioError::malformed(std::string text) {
  return {AudioErrorKind::Malformed, std::move(text)};
}
AudioError AudioError::too_large(std::string text) {
  return {AudioErrorKind::TooLarge, std::move(text)};
}
AudioError AudioError::encode(std::string text) {
  return {AudioErrorKind::Encode, std::move(text)};
}
AudioError AudioError::io(const host::IoError& error) {
  return {AudioErrorKind::Io, error.message};
}

std::string fmt_audio_error(const AudioError& error) {
  std::string_view prefix;
  switch (error.kind) {
    case AudioErrorKind::Unsupported:
      prefix = "unsupported audio: ";
      break;
    case AudioErrorKind::Malformed:
      prefix = "malformed audio: ";
      break;
    case AudioErrorKind::TooLarge:
      prefix = "audio too large: ";
      break;
    case AudioErrorKind::Encode:
      prefix = "audio encode failed: ";
      break;
    case AudioErrorKind::Io:
      prefix = "audio I/O failed: ";
      break;
  }
  std::string text(prefix);
  text += error.text;
  return text;
}

AudioError encoder_failed_error() {
  return AudioError::encode(
      "the stream encoder already failed on an earlier write; its output is incomplete");
}

std::expected<void, AudioError> check_buffer_shape(std::uint64_t channels,
                                                   std::uint32_t sample_rate) {
  if (channels == 0) return std::unexpected(AudioError::encode("buffer has no channels"));
  if (channels > 65535) return std::unexpected(AudioError::encode("too many channels"));
  if (sample_rate == 0) return std::unexpected(AudioError::encode("sample rate is 0"));
  return {};
}

}  // namespace tessaphon::audio
