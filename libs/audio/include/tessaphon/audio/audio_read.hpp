#pragma once
// Reading whole audio files that are already in memory: decoding them into planar float samples
// under a size limit, or only describing them. WAV, RF64 and BW64 files of integer PCM or IEEE
// float samples are read here.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/decoded_audio.hpp"

namespace tessaphon::audio {

// The decode limit every caller passes: 2^30 samples (frames times channels).
inline constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;

struct DecodeOptions {
  std::optional<std::uint32_t> track;  // none: the first audio track
  std::uint64_t max_samples = kDecodeLimit;
};

// What describing a file tells of its stream.
struct AudioInfo {
  std::uint32_t channel_mask = 0;  // WAVE speaker bits; 0 = no layout
  std::uint16_t mask_channels = 0;
  std::uint64_t frames = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  friend bool operator==(const AudioInfo&, const AudioInfo&) = default;
};

// The whole file decoded. A file whose declared frames times channels exceed the limit is
// refused before anything is decoded.
std::expected<DecodedAudio, AudioError> decode_audio_file(std::span<const std::uint8_t> bytes,
                                                          std::optional<std::string_view> extension,
                                                          const DecodeOptions& options = {});

// The stream's description from the file's headers, without decoding.
std::expected<AudioInfo, AudioError> audio_file_info(std::span<const std::uint8_t> bytes,
                                                     std::optional<std::string_view> extension);

}  // namespace tessaphon::audio
