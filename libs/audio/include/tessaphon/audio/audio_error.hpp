#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/host/io_error.hpp"

namespace tessaphon::audio {

enum class AudioErrorKind : std::uint8_t { Unsupported, Malformed, TooLarge, EncodeFailed, Io };

// The error of the whole audio library: a kind and the text that goes inside its sentence.
struct AudioError {
  AudioErrorKind kind = AudioErrorKind::Malformed;
  std::string text;

  static AudioError unsupported(std::string text);
  static AudioError malformed(std::string text);
  static AudioError too_large(std::string text);
  static AudioError encode_failed(std::string text);
  // A failed file operation; its own text (the system's description) is kept.
  static AudioError io(const host::IoError& error);

  friend bool operator==(const AudioError&, const AudioError&) = default;
};

// A read of an input that failed: either the data ended before the range did, or the system
// reported an error.
struct ReadFailure {
  host::IoError error;
  bool unexpected_end = false;
};

// Running out of data is a broken file (`Malformed` with the failure's text); every other read
// failure stays an I/O failure.
AudioError audio_error_from_io(const ReadFailure& failure);

// The sentence shown for `error`, such as "audio encode failed: too many channels for WAV".
std::string fmt_audio_error(const AudioError& error);

// What every writer answers once its encoder or its file has failed: the output is incomplete.
AudioError encoder_failed_error();
// `TooLarge` "cannot allocate decoded audio".
AudioError decoded_alloc_error();
// `Unsupported` "too many channels".
AudioError too_many_channels_error();

// Refuses channel counts and rates that no buffer or file can have.
std::expected<void, AudioError> check_buffer_shape(std::uint64_t channels,
                                                   std::uint32_t sample_rate);

}  // namespace tessaphon::audio
