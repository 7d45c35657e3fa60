#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaphon::time {

// The session's timecode frame rate, held as its index. Each rate is an exact fraction; the two
// Drop variants count timecode labels in drop-frame fashion.
enum class FrameRate : std::uint8_t {
  Fps23_976,
  Fps24,
  Fps25,
  Fps29_97,
  Fps29_97Drop,
  Fps30,
  Fps47_952,
  Fps48,
  Fps50,
  Fps59_94,
  Fps59_94Drop,
  Fps60,
  Fps100,
  Fps119_88,
  Fps120,
};

inline constexpr std::size_t kFrameRateCount = 15;

// The names of the variants in index order, as a document stores them.
inline constexpr std::array<std::string_view, kFrameRateCount> FRAME_RATE_NAMES = {
    "Fps23_976", "Fps24", "Fps25",  "Fps29_97", "Fps29_97Drop", "Fps30",     "Fps47_952", "Fps48",
    "Fps50",     "Fps59_94", "Fps59_94Drop", "Fps60", "Fps100", "Fps119_88", "Fps120",
};

std::string_view frame_rate_name(FrameRate rate);
// Exact, case-sensitive match of a variant name.
std::optional<FrameRate> frame_rate_from_name(std::string_view name);
// The variant of an index below kFrameRateCount.
std::optional<FrameRate> frame_rate_from_index(std::uint8_t index);

// Frames per second = frame_rate_num / frame_rate_den.
std::uint32_t frame_rate_num(FrameRate rate);
std::uint16_t frame_rate_den(FrameRate rate);

// The whole number of frames one timecode second counts (24 at 23.976, 30 at 29.97).
std::uint32_t nominal_fps(FrameRate rate);
bool is_drop_frame(FrameRate rate);
// Timecode labels skipped at the start of each minute not divisible by ten (0 for non-drop).
std::uint32_t dropped_frames_per_minute(FrameRate rate);

}  // namespace tessaphon::time
