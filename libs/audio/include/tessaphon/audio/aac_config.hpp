#pragma once
// The AAC configuration of an MP4 track (AudioSpecificConfig): which AAC it is, at what rate and
// with how many channels. Only AAC LC, with or without SBR, is decoded; other profiles are refused
// by name.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace tessaphon::audio {

struct AacConfig {
  std::uint8_t object_type = 2;  // after any SBR/PS signalling: the core's type
  std::uint32_t sample_rate = 0;
  std::uint8_t channel_config = 0;  // 0: the channels are in a program config element
  bool sbr = false;                  // signalled explicitly
  std::uint32_t output_rate = 0;     // with SBR the extension rate, else the sample rate
};

std::expected<AacConfig, std::string> parse_audio_specific_config(std::span<const std::uint8_t> bytes);

}  // namespace tessaphon::audio
