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
AudioError AudioError::encode_failed(std::string text) {
  return {AudioErrorKind::EncodeFailed, std::move(text)};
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
    case AudioErrorKind::EncodeFailed:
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

AudioError audio_error_from_io(const ReadFailure& failure) {
  if (failure.unexpected_end) return AudioError::malformed(failure.error.message);
  return AudioError::io(failure.error);
}

AudioError decoded_alloc_error() {
  return AudioError::too_large("cannot allocate decoded audio");
}

AudioError too_many_channels_error() {
  return AudioError::unsupported("too many channels");
}

AudioError encoder_failed_error() {
  return AudioError::encode_failed(
      "the stream encoder already failed on an earlier write; its output is incomplete");
}

std::expected<void, AudioError> check_buffer_shape(std::uint64_t channels,
                                                   std::uint32_t sample_rate) {
  if (channels == 0) return std::unexpected(AudioError::encode_failed("buffer has no channels"));
  if (channels > 65535) return std::unexpected(AudioError::encode_failed("too many channels"));
  if (sample_rate == 0) return std::unexpected(AudioError::encode_failed("sample rate is 0"));
  return {};
}

}  // namespace tessaphon::audio
