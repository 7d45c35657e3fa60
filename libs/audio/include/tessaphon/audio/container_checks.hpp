#pragma once
// The own checks that run on a file before the general decoding library sees it: where the audio
// starts, and length fields that reach beyond their block or the file.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "tessaphon/audio/audio_error.hpp"

namespace tessaphon::audio {

// The offset after the ID3v2 tags the file starts with; a file of tags alone is refused.
std::expected<std::uint64_t, AudioError> skip_id3v2_tags(std::span<const std::uint8_t> data);

// What the FLAC metadata blocks tell, from the bytes at "fLaC".
struct FlacHeaderFacts {
  std::optional<std::uint32_t> channels;  // from STREAMINFO
  std::uint32_t channel_mask = 0;         // 0 = none
  std::uint32_t sample_rate = 0;
  std::uint32_t bits_per_sample = 0;
  std::uint64_t total_frames = 0;
  bool empty_stream = false;  // metadata alone, no frames
};
std::expected<FlacHeaderFacts, AudioError> check_flac_metadata(std::span<const std::uint8_t> data);

// The LIST INFO entries of a WAV file, from the bytes at "RIFF" (or "RF64", "BW64"), up to its
// 'data' chunk: each must fit in the file.
std::expected<void, AudioError> check_wav_info_sizes(std::span<const std::uint8_t> data);

// The chunks of a CAF file from the bytes at "caff".
std::expected<void, AudioError> check_caf_chunks(std::span<const std::uint8_t> data);
// One CAF packet-table number and the bytes it took, or nothing.
struct CafVarint {
  std::uint64_t value = 0;
  std::uint64_t length = 0;
};
std::optional<CafVarint> read_caf_varint(std::span<const std::uint8_t> data, std::uint64_t offset);

// The frames per packet of an ALAC magic cookie, with or without the atom header in front that
// some containers keep.
std::optional<std::uint32_t> alac_cookie_frame_length(std::span<const std::uint8_t> cookie);

}  // namespace tessaphon::audio
