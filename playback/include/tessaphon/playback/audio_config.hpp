#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tessaphon::playback {

// The audio device choice the user made; an absent field means no explicit choice.
struct AudioConfig {
  std::optional<std::string> system;
  std::optional<std::string> output;
  std::optional<std::string> input;
  std::optional<std::uint32_t> sample_rate;
  std::optional<std::uint32_t> buffer_size;
  friend bool operator==(const AudioConfig&, const AudioConfig&) = default;
};

}  // namespace tessaphon::playback
