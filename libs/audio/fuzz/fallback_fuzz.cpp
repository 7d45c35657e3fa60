// Fuzz entry point of the decoding library's adapter: whatever the bytes, opening and decoding end
// in buffers of equal planes or an error, within the decode limit.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/audio_read.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto reader = open_fallback_reader(SourceBytes{{}, bytes}, detect_kind(bytes.first(std::min<std::size_t>(size, 65536)), std::nullopt),
                                     std::nullopt);
  if (!reader) return 0;
  std::uint64_t total = 0;
  for (int i = 0; i < 4096 && total < (1u << 20); ++i) {
    auto next = reader->next_buffer();
    if (!next || !*next) break;
    const auto& planes = (*next)->planes;
    for (const auto& plane : planes)
      if (plane.size() != planes.front().size()) std::abort();
    total += frame_count(**next);
  }
  return 0;
}
