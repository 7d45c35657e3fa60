#include "tessaphon/audio/ac3_syncframe.hpp"

#include <array>

namespace tessaphon::audio {
namespace {

constexpr std::array<std::uint32_t, 3> kRates = {48000, 44100, 32000};
constexpr std::array<std::uint32_t, 3> kHalfRates = {24000, 22050, 16000};
// Bit rates in kb/s by frame size code / 2.
constexpr std::array<std::uint32_t, 19> kBitRates = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                                     192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr std::array<std::uint8_t, 4> kBlocks = {1, 2, 3, 6};

// Bytes of an AC-3 frame: 1,536 samples at the bit rate, in 16-bit words; at 44.1 kHz the odd
// codes carry one word more.
std::uint32_t ac3_frame_bytes(std::uint32_t fscod, std::uint32_t frmsizecod) {
  const std::uint32_t rate = kBitRates[frmsizecod >> 1];
  switch (fscod) {
    case 0: return 4 * rate;
    case 1: return 2 * (rate * 96000 / 44100 + (frmsizecod & 1));
    default: return 6 * rate;
  }
}

}  // namespace

std::expected<Ac3Syncframe, std::string> parse_ac3_syncframe(std::span<const std::uint8_t> b) {
  if (b.size() < 2 || b[0] != 0x0B || b[1] != 0x77) return std::unexpected("no syncword");
  if (b.size() < 8) return std::unexpected("truncated syncframe");
  Ac3Syncframe f;
  f.bsid = static_cast<std::uint8_t>(b[5] >> 3);
  if (f.bsid > 16) return std::unexpected("reserved bitstream id");
  if (f.bsid <= 10) {
    const std::uint32_t fscod = b[4] >> 6;
    const std::uint32_t frmsizecod = b[4] & 0x3F;
    if (fscod == 3) return std::unexpected("reserved fscod");
    if (frmsizecod > 37) return std::unexpected("reserved frmsizecod");
    // Bitstream ids 9 and 10 halve and quarter the rate of the same frame layout.
    f.sample_rate = kRates[fscod] >> (f.bsid > 8 ? f.bsid - 8 : 0);
    f.frame_size = ac3_frame_bytes(fscod, frmsizecod);
    f.acmod = static_cast<std::uint8_t>(b[6] >> 5);
    // The mixing levels in front of the LFE flag are there only for some modes.
    unsigned bit = 3;  // bits of byte 6 taken so far
    if ((f.acmod & 1) != 0 && f.acmod != 1) bit += 2;
    if ((f.acmod & 4) != 0) bit += 2;
    if (f.acmod == 2) bit += 2;
    const std::uint32_t word = (std::uint32_t{b[6]} << 8) | b[7];
    f.lfe = ((word >> (15 - bit)) & 1) != 0;
    return f;
  }
  f.stream_type = static_cast<std::uint8_t>(b[2] >> 6);
  if (f.stream_type == 3) return std::unexpected("reserved stream type");
  f.substream_id = static_cast<std::uint8_t>((b[2] >> 3) & 7);
  f.frame_size = 2 * ((((std::uint32_t{b[2]} & 7) << 8) | b[3]) + 1);
  const std::uint32_t fscod = b[4] >> 6;
  if (fscod == 3) {
    const std::uint32_t fscod2 = (b[4] >> 4) & 3;
    if (fscod2 == 3) return std::unexpected("reserved fscod");
    f.sample_rate = kHalfRates[fscod2];
    f.blocks = 6;
  } else {
    f.sample_rate = kRates[fscod];
    f.blocks = kBlocks[(b[4] >> 4) & 3];
  }
  f.acmod = static_cast<std::uint8_t>((b[4] >> 1) & 7);
  f.lfe = (b[4] & 1) != 0;
  return f;
}

std::vector<std::uint32_t> ac3_packet_samples(std::span<const std::vector<std::uint8_t>> packets) {
  std::vector<std::uint32_t> counts;
  for (const auto& packet : packets) {
    std::uint32_t count = 0;
    for (std::size_t at = 0; at < packet.size();) {
      const auto frame = parse_ac3_syncframe(std::span(packet).subspan(at));
      if (!frame) break;
      count += frame->samples();
      at += std::max<std::uint32_t>(frame->frame_size, 1);
    }
    if (count != 0) counts.push_back(count);
  }
  return counts;
}

std::uint32_t ac3_channel_mask(std::uint8_t acmod, bool lfe) {
  constexpr std::array<std::uint32_t, 8> kMasks = {0, 0x4, 0x3, 0x7, 0x103, 0x107, 0x603, 0x607};
  const std::uint32_t mask = kMasks[acmod & 7];
  return mask != 0 && lfe ? mask | 0x8 : mask;
}

std::uint16_t ac3_channels(std::uint8_t acmod, bool lfe) {
  constexpr std::array<std::uint16_t, 8> kFull = {2, 1, 2, 3, 3, 4, 4, 5};
  return static_cast<std::uint16_t>(kFull[acmod & 7] + (lfe ? 1 : 0));
}

}  // namespace tessaphon::audio
