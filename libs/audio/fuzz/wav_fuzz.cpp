// Fuzz entry point of the WAV, RF64 and BW64 readers. Describing and decoding must agree.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/audio_read.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto info = audio_file_info(bytes, "wav");
  // A small decode limit keeps hostile frame counts cheap.
  const auto decoded = decode_audio_file(bytes, "wav", DecodeOptions{std::nullopt, 1 << 20});
  if (decoded && !info) std::abort();
  if (info && decoded) {
    if (decoded->buffer.planes.size() != info->channels || decoded->buffer.sample_rate != info->sample_rate) std::abort();
    for (const auto& channel : decoded->buffer.planes) {
      if (channel.size() != info->frames) std::abort();
    }
  }
  return 0;
}
