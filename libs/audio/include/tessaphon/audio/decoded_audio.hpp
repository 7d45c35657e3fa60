#pragma once
#include <cstdint>
#include <vector>

namespace tessaphon::audio {

// The whole of one decoded audio file: planar 32-bit float samples, one vector per channel, at
// `sample_rate`. The frame count is the length of the shortest channel.
struct DecodedAudio {
  std::vector<std::vector<float>> channels;
  std::uint32_t sample_rate = 0;
  // Speaker positions in the WAVE channel-mask convention; 0 when the file gives no layout.
  std::uint32_t channel_mask = 0;
  friend bool operator==(const DecodedAudio&, const DecodedAudio&) = default;
};

}  // namespace tessaphon::audio
