#pragma once
// The identification header of an Opus stream: channels, the samples to skip at the start, the
// output gain and how decoded streams map onto channels.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::audio {

struct OpusHead {
  std::uint8_t channels = 0;
  std::uint16_t pre_skip = 0;  // 48 kHz samples
  std::uint32_t input_rate = 0;
  std::int16_t output_gain = 0;  // Q7.8 dB
  std::uint8_t family = 0;
  std::uint8_t streams = 1;
  std::uint8_t coupled = 0;
  std::vector<std::uint8_t> mapping;  // one decoded channel per output channel; 255 is silence
};

// `table` is the mapping table after the family byte (stream count, coupled count, one byte per
// channel); family 0 needs none.
std::expected<OpusHead, std::string> parse_opus_head(std::uint8_t channels, std::uint16_t pre_skip,
                                                     std::uint32_t input_rate, std::int16_t output_gain,
                                                     std::uint8_t family, std::span<const std::uint8_t> table);
// The same from the whole "OpusHead" packet.
std::expected<OpusHead, std::string> read_opus_head_packet(std::span<const std::uint8_t> packet);

}  // namespace tessaphon::audio
