#pragma once
// The records that readers hand out: the description of a stream, blocks of planar audio and the
// whole of a decoded file.
#include <cstdint>
#include <optional>
#include <vector>

#include "tessaphon/audio/bwf_metadata.hpp"
#include "tessaphon/audio/file_kind.hpp"

namespace tessaphon::audio {

// The stored (or, for lossy codecs, decoded) sample format. `Coded` means that no stored sample
// format applies.
enum class SampleFormat : std::uint8_t { U8 = 0, I16 = 1, I24 = 2, I32 = 3, F32 = 4, F64 = 5, Coded = 6 };

// One-byte codec codes of the decoders.
namespace codec {
inline constexpr std::uint8_t kPcm = 0;
inline constexpr std::uint8_t kAdpcm = 1;
inline constexpr std::uint8_t kALaw = 2;
inline constexpr std::uint8_t kMuLaw = 3;
inline constexpr std::uint8_t kFlac = 4;
inline constexpr std::uint8_t kAlac = 5;
inline constexpr std::uint8_t kAac = 6;
inline constexpr std::uint8_t kAacSbr = 7;
inline constexpr std::uint8_t kMpegLayer1 = 8;
inline constexpr std::uint8_t kMpegLayer2 = 9;
inline constexpr std::uint8_t kMpegLayer3 = 10;
inline constexpr std::uint8_t kAc3 = 11;
inline constexpr std::uint8_t kEac3 = 12;
inline constexpr std::uint8_t kOpus = 13;
inline constexpr std::uint8_t kVorbis = 14;
inline constexpr std::uint8_t kSpeex = 15;
inline constexpr std::uint8_t kUnknown = 31;
}  // namespace codec

// The decode limit every caller passes: 2^30 samples (frames times channels).
inline constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;

struct DecodeOptions {
  std::optional<std::uint32_t> track;  // none: the first audio track
  std::uint64_t max_samples = kDecodeLimit;
};

// What a reader tells of its stream.
struct AudioInfo {
  std::optional<BwfMetadata> metadata;  // broadcast-wave texts; WAV files only
  std::uint32_t channel_mask = 0;       // WAVE speaker bits; 0 = no layout
  std::uint16_t mask_channels = 0;
  std::uint64_t frames = 0;
  std::uint64_t concealed_packets = 0;  // packets replaced by silence
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  SampleFormat sample_format = SampleFormat::Coded;
  FileKind container = FileKind::Unknown;
  std::uint8_t codec = codec::kPcm;
  friend bool operator==(const AudioInfo&, const AudioInfo&) = default;
};

// A block of planar 32-bit float audio; the frame count is the length of the shortest plane.
struct AudioBuffer {
  std::vector<std::vector<float>> planes;
  std::uint32_t sample_rate = 0;
  friend bool operator==(const AudioBuffer&, const AudioBuffer&) = default;
};

std::uint64_t frame_count(const AudioBuffer& buffer);

// The whole of one decoded file: its description and all its frames.
struct DecodedAudio {
  AudioInfo info;
  AudioBuffer buffer;
  friend bool operator==(const DecodedAudio&, const DecodedAudio&) = default;
};

}  // namespace tessaphon::audio
