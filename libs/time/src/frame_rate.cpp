#include "tessaphon/time/frame_rate.hpp"

namespace tessaphon::time {

namespace {

struct RateInfo {
  std::uint32_t num;
  std::uint16_t den;
};

constexpr std::array<RateInfo, kFrameRateCount> kRates = {{
    {24000, 1001},
    {24, 1},
    {25, 1},
    {30000, 1001},
    {30000, 1001},
    {30, 1},
    {48000, 1001},
    {48, 1},
    {50, 1},
    {60000, 1001},
    {60000, 1001},
    {60, 1},
    {100, 1},
    {120000, 1001},
    {120, 1},
}};

std::size_t index_of(FrameRate rate) {
  const auto i = static_cast<std::size_t>(rate);
  return i < kFrameRateCount ? i : 0;
}

}  // namespace

std::string_view frame_rate_name(FrameRate rate) { return FRAME_RATE_NAMES[index_of(rate)]; }

std::optional<FrameRate> frame_rate_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFrameRateCount; ++i)
    if (FRAME_RATE_NAMES[i] == name) return static_cast<FrameRate>(i);
  return std::nullopt;
}

std::optional<FrameRate> frame_rate_from_index(std::uint8_t index) {
  if (index >= kFrameRateCount) return std::nullopt;
  return static_cast<FrameRate>(index);
}

std::uint32_t frame_rate_num(FrameRate rate) { return kRates[index_of(rate)].num; }

std::uint16_t frame_rate_den(FrameRate rate) { return kRates[index_of(rate)].den; }

std::uint32_t nominal_fps(FrameRate rate) {
  const RateInfo& r = kRates[index_of(rate)];
  return (r.num + r.den / 2u) / r.den;
}

bool is_drop_frame(FrameRate rate) {
  return rate == FrameRate::Fps29_97Drop || rate == FrameRate::Fps59_94Drop;
}

std::uint32_t dropped_frames_per_minute(FrameRate rate) {
  if (!is_drop_frame(rate)) return 0;
  return nominal_fps(rate) < 60 ? 2 : 4;
}

}  // namespace tessaphon::time
