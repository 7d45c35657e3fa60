#pragma once
// The ALAC configuration ("magic cookie") a container stores for an Apple Lossless track, with or
// without the atom headers some containers keep in front of it.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace tessaphon::audio {

struct AlacConfig {
  std::uint32_t frame_length = 0;
  std::uint8_t compatible_version = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t rice_history_mult = 0;
  std::uint8_t rice_initial_history = 0;
  std::uint8_t rice_limit = 0;
  std::uint8_t channels = 0;
  std::uint16_t max_run = 0;
  std::uint32_t max_frame_bytes = 0;
  std::uint32_t average_bit_rate = 0;
  std::uint32_t sample_rate = 0;
  std::optional<std::uint32_t> layout_tag;  // from a following "chan" atom
};

// The configuration, or why the cookie is too short to hold one.
std::expected<AlacConfig, std::string> parse_alac_cookie(std::span<const std::uint8_t> cookie);

}  // namespace tessaphon::audio
