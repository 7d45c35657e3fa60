#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/bwf_metadata.hpp"

namespace tessaphon::audio {

// Everything of a WAV header but the frame count.
struct WavHeaderArgs {
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits_per_sample = 16;  // container bits: 16, 24 or 32 (32 for float)
  bool is_float = false;
  std::optional<BwfMetadata> metadata;        // written as a bext chunk
  std::optional<std::uint32_t> channel_mask;  // a default is chosen when absent
  bool force_rf64 = false;
  friend bool operator==(const WavHeaderArgs&, const WavHeaderArgs&) = default;
};

// Every byte of a WAV file before its samples, up to and including the data chunk's header.
// The header has one length whatever `frames` is (a RIFF file reserves the room of the RF64
// ds64 chunk), so a writer can put a provisional header first and overwrite it at the end.
// The caller writes a pad byte after sample data of odd length; the RIFF size counts it.
std::expected<std::vector<std::uint8_t>, AudioError> build_wav_header(const WavHeaderArgs& args,
                                                                      std::uint64_t frames);

// The refusals of `build_wav_header` alone, without building the bytes.
std::expected<void, AudioError> check_wav_header(const WavHeaderArgs& args, std::uint64_t frames);

// The speaker mask of a WAVE_FORMAT_EXTENSIBLE header that is given none.
std::uint32_t default_wav_channel_mask(std::uint64_t channels);

}  // namespace tessaphon::audio
