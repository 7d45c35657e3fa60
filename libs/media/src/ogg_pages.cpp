#include "tessaphon/media/ogg_pages.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/core.h>

namespace tessaphon::media {
namespace {

constexpr std::size_t kPageHeader = 27;
constexpr std::uint8_t kContinued = 0x01;
constexpr std::uint8_t kFirstPage = 0x02;
constexpr std::uint8_t kLastPage = 0x04;

std::uint64_t le(std::span<const std::uint8_t> b, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width; i-- > 0;) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

bool starts(std::span<const std::uint8_t> b, std::string_view magic) {
  return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

OggCodec codec_of(std::span<const std::uint8_t> first) {
  if (starts(first, "OpusHead")) return OggCodec::Opus;
  if (starts(first, "\x7F" "FLAC")) return OggCodec::Flac;
  if (starts(first, std::string_view("fishead\0", 8))) return OggCodec::Skeleton;
  if (starts(first, "\x01vorbis")) return OggCodec::Vorbis;
  if (starts(first, "\x80theora")) return OggCodec::Theora;
  if (starts(first, "Speex   ")) return OggCodec::Speex;
  return OggCodec::Unknown;
}

struct StreamState {
  OggLogicalStream stream;
  std::vector<std::uint8_t> partial;  // a packet continued on the next page
  bool headers_done = false;
};

}  // namespace

std::expected<std::vector<OggLogicalStream>, std::string> parse_ogg_pages(std::span<const std::uint8_t> bytes) {
  std::vector<StreamState> states;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto page = bytes.subspan(at);
    if (page.size() < kPageHeader) return std::unexpected(fmt::format("truncated Ogg page at {}", at));
    if (!starts(page, "OggS")) return std::unexpected(fmt::format("no Ogg page at {}", at));
    if (page[4] != 0) return std::unexpected(fmt::format("Ogg page version {} at {}", page[4], at));
    const std::uint8_t flags = page[5];
    const std::uint64_t granule = le(page, 6, 8);
    const auto serial = static_cast<std::uint32_t>(le(page, 14, 4));
    const std::size_t segments = page[26];
    if (page.size() < kPageHeader + segments) return std::unexpected(fmt::format("truncated Ogg page at {}", at));
    const auto lacing = page.subspan(kPageHeader, segments);
    std::size_t body = 0;
    for (const auto value : lacing) body += value;
    if (page.size() - kPageHeader - segments < body) return std::unexpected(fmt::format("truncated Ogg page at {}", at));

    auto found = std::ranges::find_if(states, [&](const StreamState& s) { return s.stream.serial == serial; });
    if (found == states.end()) {
      // A stream is known from its first page only; a page of an unknown stream is passed over.
      if ((flags & kFirstPage) != 0) {
        states.push_back({});
        states.back().stream.serial = serial;
        found = states.end() - 1;
      }
    }
    // The first page that ends a packet at a set granule position holds audio: the headers are over.
    const bool audio_page = granule != 0 && granule != ~std::uint64_t{0};
    if (found != states.end() && !found->headers_done) {
      if (audio_page) {
        found->headers_done = true;
      } else {
        if ((flags & kContinued) == 0) found->partial.clear();
        std::size_t offset = kPageHeader + segments;
        for (const auto value : lacing) {
          found->partial.insert(found->partial.end(), page.begin() + static_cast<std::ptrdiff_t>(offset),
                                page.begin() + static_cast<std::ptrdiff_t>(offset + value));
          offset += value;
          if (value < 255) {
            if (found->stream.header_packets.empty()) found->stream.codec = codec_of(found->partial);
            found->stream.header_packets.push_back(std::move(found->partial));
            found->partial.clear();
          }
        }
        // A stream that ends without audio (a skeleton's) has nothing more to say either.
        if ((flags & kLastPage) != 0) found->headers_done = true;
      }
    }
    at += kPageHeader + segments + body;
    if (!states.empty() && std::ranges::all_of(states, [](const StreamState& s) { return s.headers_done; })) break;
  }
  std::vector<OggLogicalStream> streams;
  streams.reserve(states.size());
  for (auto& state : states) streams.push_back(std::move(state.stream));
  return streams;
}

}  // namespace tessaphon::media
