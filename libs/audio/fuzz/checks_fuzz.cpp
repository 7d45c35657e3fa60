// Fuzz entry point of the own container checks: ID3v2 skipping, FLAC metadata blocks, CAF chunks,
// ALAC cookies and the channel-mask comment. None may read outside the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/container_checks.hpp"
#include "tessaphon/audio/wave_channel_mask.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto start = skip_id3v2_tags(bytes); start && *start > size) std::abort();
  if (const auto facts = check_flac_metadata(bytes); facts && facts->channels && *facts->channels > 8) std::abort();
  (void)check_caf_chunks(bytes);
  (void)alac_cookie_frame_length(bytes);
  (void)find_wave_channel_mask(bytes);
  for (std::uint64_t at = 0; at < std::min<std::size_t>(size, 64); ++at) (void)read_caf_varint(bytes, at);
  return 0;
}
