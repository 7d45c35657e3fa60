#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/host/io_error.hpp"

namespace tessaphon::audio {

enum class AudioErrorKind : std::uint8_t { Unsupported, Malformed, TooLarge, Encode, Io };

// The error of the whole audio library: a kind and the text that goes inside its sentence.
struct AudioError {
  AudioErrorKind kind = AudioErrorKind::Malformed;
  std::string text;

  static AudioError unsupported(std::string text);
  static AudioError malformed(std::string text);
  static AudioError too_large(std::string text);
  static AudioError encode(std::string text);
  // A failed file operation; its own text (the system's description) is kept.
  static AudioError io(const host::IoError& error);

  friend bool operator==(const AudioError&, const AudioError&) = default;
};

// The sentence shown for `error`, such as "audio encode failed: too many channels for WAV".
std::string fmt_audio_error(const AudioError& error);

// What every writer answers once its encoder or its file has failed: the output is incomplete.
AudioError encoder_failed_error();

// Refuses channel counts and rates that no buffer or file can have.
std::expected<void, AudioError> check_buffer_shape(std::uint64_t channels,
                                                   std::uint32_t sample_rate);

}  // namespace tessaphon::audio
