#pragma once
// AC-3 and E-AC-3 syncframe headers: what a raw stream scan and the decoder set-up read of them.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::audio {

struct Ac3Syncframe {
  std::uint8_t bsid = 0;         // bitstream id: up to 10 AC-3, 11 to 16 E-AC-3
  std::uint8_t acmod = 0;        // audio coding mode: which full-bandwidth channels there are
  bool lfe = false;
  std::uint32_t frame_size = 0;  // bytes, sync word included
  std::uint8_t blocks = 6;       // audio blocks of 256 samples
  std::uint8_t stream_type = 0;  // E-AC-3: 0 independent, 1 dependent, 2 converted AC-3
  std::uint8_t substream_id = 0;
  std::uint32_t sample_rate = 0;

  bool eac3() const { return bsid > 10; }
  // A frame that starts a new stretch of audio (rather than adding channels to the previous one).
  bool independent() const { return stream_type != 1 && substream_id == 0; }
  // Samples the frame adds to the stream: 256 a block for an independent frame, none otherwise.
  std::uint32_t samples() const { return independent() ? 256u * blocks : 0u; }
};

// The header of the syncframe at the start of `bytes` (at least 8 bytes of it), or why there is none.
std::expected<Ac3Syncframe, std::string> parse_ac3_syncframe(std::span<const std::uint8_t> bytes);

// Samples the syncframes of each packet decode to, walking each packet until a syncframe no longer
// parses; packets that decode to nothing are left out.
std::vector<std::uint32_t> ac3_packet_samples(std::span<const std::vector<std::uint8_t>> packets);

// The WAVE speaker mask of an audio coding mode with or without the LFE channel; 0 for dual mono.
std::uint32_t ac3_channel_mask(std::uint8_t acmod, bool lfe);

// Full-bandwidth channels plus the LFE channel.
std::uint16_t ac3_channels(std::uint8_t acmod, bool lfe);

}  // namespace tessaphon::audio
