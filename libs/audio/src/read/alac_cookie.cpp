#include "tessaphon/audio/alac_cookie.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessaphon::audio {
namespace {

std::uint32_t be32_of(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

bool type_at_4(std::span<const std::uint8_t> b, const char* type) {
  return b.size() >= 8 && std::memcmp(b.data() + 4, type, 4) == 0;
}

// Layout tags of the channel counts ALAC itself defines. Some writers store them little-endian;
// read that way they come out as the byte-swapped values below.
constexpr std::array<std::uint32_t, 8> kAlacLayoutTags = {0x00640001, 0x00650002, 0x00710003, 0x00740004,
                                                          0x00780005, 0x007C0006, 0x008E0007, 0x007F0008};

std::uint32_t byte_swapped(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

}  // namespace

std::expected<AlacConfig, std::string> parse_alac_cookie(std::span<const std::uint8_t> cookie) {
  constexpr const char* kShort = "magic cookie shorter than 24 bytes";
  constexpr const char* kShortAtom = "magic cookie shorter than its atom header";
  if (cookie.size() <= 7) return std::unexpected(kShort);
  if (type_at_4(cookie, "frma")) {
    if (cookie.size() < 12) return std::unexpected(kShortAtom);
    if (cookie.size() < 20) return std::unexpected(kShort);
    cookie = cookie.subspan(12);
  }
  if (type_at_4(cookie, "alac")) {
    if (cookie.size() < 12) return std::unexpected(kShortAtom);
    cookie = cookie.subspan(12);
  }
  if (cookie.size() < 24) return std::unexpected(kShort);
  AlacConfig c;
  c.frame_length = be32_of(cookie, 0);
  c.compatible_version = cookie[4];
  c.bit_depth = cookie[5];
  c.rice_history_mult = cookie[6];
  c.rice_initial_history = cookie[7];
  c.rice_limit = cookie[8];
  c.channels = cookie[9];
  c.max_run = static_cast<std::uint16_t>((cookie[10] << 8) | cookie[11]);
  c.max_frame_bytes = be32_of(cookie, 12);
  c.average_bit_rate = be32_of(cookie, 16);
  c.sample_rate = be32_of(cookie, 20);
  if (cookie.size() >= 40 && std::memcmp(cookie.data() + 28, "chan", 4) == 0) {
    const auto tag = be32_of(cookie, 36);
    const auto swapped = byte_swapped(tag);
    c.layout_tag = std::ranges::find(kAlacLayoutTags, swapped) != kAlacLayoutTags.end() ? swapped : tag;
  }
  return c;
}

}  // namespace tessaphon::audio
