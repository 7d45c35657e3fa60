#include <algorithm>
#include <bit>

#include "tessaphon/audio/container_locator.hpp"
#include "tessaphon/audio/wave_channel_mask.hpp"

namespace tessaphon::audio {

namespace {
constexpr std::uint32_t kLargestMask = 0x40000;
constexpr std::uint8_t kVorbisCommentBlock = 4;
}  // namespace

std::vector<OggChannelMask> ogg_flac_channel_masks(std::span<const media::OggLogicalStream> streams) {
  std::vector<OggChannelMask> masks;
  for (const auto& stream : streams) {
    if (stream.codec == media::OggCodec::Skeleton || stream.codec == media::OggCodec::Theora) continue;
    OggChannelMask entry{stream.serial};
    // The metadata blocks follow the mapping header one packet each; the first comment block counts.
    for (std::size_t i = 1; i < stream.header_packets.size(); ++i) {
      const auto& packet = stream.header_packets[i];
      if (packet.empty() || (packet[0] & 0x7F) != kVorbisCommentBlock) continue;
      const auto mask = packet.size() >= 4 ? find_wave_channel_mask(std::span(packet).subspan(4)) : std::nullopt;
      if (mask && stream.codec == media::OggCodec::Flac) entry.has_mask = true, entry.mask = *mask;
      break;
    }
    masks.push_back(entry);
  }
  return masks;
}

std::uint32_t ogg_flac_track_mask(std::span<const OggChannelMask> masks, std::uint32_t serial, std::uint32_t channels) {
  const auto entry = std::ranges::find_if(masks, [&](const OggChannelMask& m) { return m.serial == serial; });
  std::uint32_t mask = 0;
  if (entry != masks.end() && entry->has_mask) mask = entry->mask < kLargestMask ? entry->mask : 0;
  else mask = channels == 12 ? 0x2D63F : default_flac_channel_mask(channels);
  return mask != 0 && static_cast<std::uint32_t>(std::popcount(mask)) == channels ? mask : 0;
}

}  // namespace tessaphon::audio
