#pragma once
// The headers of uncompressed audio files (WAV, RF64, BW64, AIFF, AIFF-C) and the conversion of
// their stored samples into planar float.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/audio/decoded_audio.hpp"

namespace tessaphon::audio {

// How one stored sample is laid out.
struct PcmSampleLayout {
  SampleFormat format = SampleFormat::I16;
  bool is_float = false;
  bool big_endian = false;
  bool is_unsigned = false;
  std::uint32_t bytes_per_sample = 2;
  friend bool operator==(const PcmSampleLayout&, const PcmSampleLayout&) = default;
};

// A header read: the stream, how its samples are stored and where they are.
struct PcmFileLayout {
  AudioInfo info;
  PcmSampleLayout sample;
  std::uint64_t data_offset = 0;
  std::uint64_t data_len = 0;
};

// The file is a WAVE or AIFF-C file whose codec is not stored PCM or float; the metadata found
// is kept for the reader that decodes it instead.
struct NotPcm {
  std::optional<BwfMetadata> metadata;
};

using HeaderOutcome = std::variant<PcmFileLayout, NotPcm>;

std::expected<HeaderOutcome, AudioError> read_wav_header(const ByteSource& source);
std::expected<HeaderOutcome, AudioError> read_aiff_header(const ByteSource& source);
// The layout of AIFF integer samples of `bits` bits; 1 to 32 bits are accepted.
std::expected<PcmSampleLayout, AudioError> aiff_pcm_layout(int bits, bool big_endian);

// Stored interleaved samples to planes, at most `max_frames` frames; a trailing partial frame is
// ignored.
std::expected<std::vector<std::vector<float>>, AudioError> convert_pcm_bytes(std::span<const std::uint8_t> bytes,
                                                                             const PcmSampleLayout& layout,
                                                                             std::uint16_t channels,
                                                                             std::uint64_t max_frames);

// The same into `planes`, which are resized (keeping their room) to the frames converted; gives
// that frame count.
std::expected<std::uint64_t, AudioError> convert_pcm_into(std::span<const std::uint8_t> bytes,
                                                          const PcmSampleLayout& layout, std::uint16_t channels,
                                                          std::uint64_t max_frames,
                                                          std::vector<std::vector<float>>& planes);

// `channels` empty planes with room for `frames` each, or `TooLarge` "cannot allocate decoded audio".
std::expected<std::vector<std::vector<float>>, AudioError> alloc_planes(std::uint64_t channels,
                                                                        std::uint64_t frames);

}  // namespace tessaphon::audio
