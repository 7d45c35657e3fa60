#pragma once
// The logical streams of an Ogg file and their header packets, as far as a reader needs them to
// learn what each stream carries before the general decoding library reads the file.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::media {

// What a stream's first packet says it carries. Skeleton and Theora streams carry no audio.
enum class OggCodec : std::uint8_t { Unknown = 0, Opus = 1, Flac = 2, Skeleton = 3, Vorbis = 4, Theora = 5, Speex = 6 };

struct OggLogicalStream {
  std::uint32_t serial = 0;
  OggCodec codec = OggCodec::Unknown;
  // The packets before the first audio page (whose granule position is set), in order.
  std::vector<std::vector<std::uint8_t>> header_packets;
};

// The streams whose pages begin in `bytes` (which start at an "OggS" page), in the order their
// first pages come. Pages are read until every stream has passed its headers, so the audio
// behind them is not walked; a page that breaks off or is not an Ogg page fails with a sentence.
std::expected<std::vector<OggLogicalStream>, std::string> parse_ogg_pages(std::span<const std::uint8_t> bytes);

}  // namespace tessaphon::media
