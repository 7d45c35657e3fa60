// Fuzz entry point of the own container checks: ID3v2 skipping, FLAC metadata blocks, CAF chunks,
// ALAC cookies, the channel-mask comment, the container locator and the Ogg FLAC masks. None may
// read outside the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/audio/container_checks.hpp"
#include "tessaphon/audio/container_locator.hpp"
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
  if (const auto found = locate_stream_start(bytes, 0); found && *found && (*found)->offset >= size) std::abort();
  (void)check_container_sizes(bytes, 0, FileKind::Unknown);
  if (const auto streams = tessaphon::media::parse_ogg_pages(bytes)) (void)ogg_flac_channel_masks(*streams);
  return 0;
}
