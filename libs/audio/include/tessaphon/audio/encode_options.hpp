#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "tessaphon/audio/bwf_metadata.hpp"

namespace tessaphon::audio {

// The sample format of a written file.
enum class BitDepth : std::uint8_t { Int16, Int24, Int32, Float32 };

constexpr std::uint16_t bits_per_sample(BitDepth depth) {
  return depth == BitDepth::Int16 ? 16 : depth == BitDepth::Int24 ? 24 : 32;
}
constexpr std::uint32_t bytes_per_sample(BitDepth depth) {
  return bits_per_sample(depth) / 8;
}
constexpr bool is_float(BitDepth depth) {
  return depth == BitDepth::Float32;
}

// Containers an audio file may be asked for; only the first three have an encoder. The names
// are the texts that messages show.
enum class OutputFormat : std::uint8_t { Wav, Aiff, Flac, Aac, Alac, Mp3, Ac3, Eac3, Ogg };

std::string_view to_text(OutputFormat format);
std::optional<OutputFormat> output_format_from_text(std::string_view text);
// The build feature that would provide the encoder of a format that has none ("mp3-encode");
// nothing for the formats that can be written.
std::optional<std::string_view> encoder_feature(OutputFormat format);

// Speaker positions in the WAVE channel-mask convention, with the channel count they describe.
struct ChannelLayout {
  std::uint32_t mask = 0;
  std::uint16_t channels = 0;
  friend bool operator==(const ChannelLayout&, const ChannelLayout&) = default;
};

struct EncodeOptions {
  std::optional<BwfMetadata> metadata;  // WAV only: a bext chunk
  std::optional<ChannelLayout> layout;
  bool dither = false;  // triangular dither when converting to integer samples
  bool force_rf64 = false;  // WAV only: the RF64 form from the start
  BitDepth bit_depth = BitDepth::Int16;
  OutputFormat format = OutputFormat::Wav;
  friend bool operator==(const EncodeOptions&, const EncodeOptions&) = default;
};

}  // namespace tessaphon::audio
