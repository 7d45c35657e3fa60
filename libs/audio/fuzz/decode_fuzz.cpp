// Fuzz entry point of the whole reading front, every kind: a decoded file has as many equal planes
// as its description says channels, and describing agrees with decoding on the channel count.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/audio_read.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto decoded = decode_audio_file(bytes, std::nullopt, DecodeOptions{std::nullopt, 1 << 20});
  if (!decoded) return 0;
  if (decoded->buffer.planes.size() != decoded->info.channels) std::abort();
  for (const auto& plane : decoded->buffer.planes)
    if (plane.size() != decoded->info.frames) std::abort();
  return 0;
}
