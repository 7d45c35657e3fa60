#include "tessaphon/time/time_format.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::time {

namespace {

constexpr std::array<std::string_view, 6> kKeys = {
    "bars_beats", "min_secs", "timecode", "feet_frames", "samples", "clips_markers"};
constexpr std::array<std::string_view, 6> kLabels = {
    "Bars|Beats", "Min:Secs", "Timecode", "Feet+Frames", "Samples", "Clips/Markers"};

std::size_t clamp_index(std::size_t i, std::size_t count) { return i < count ? i : 0; }

std::optional<std::size_t> match(std::string_view text, std::size_t count) {
  const std::string lower = base::ascii_lower(text);
  for (std::size_t i = 0; i < count; ++i)
    if (text == kKeys[i] || lower == base::ascii_lower(kLabels[i])) return i;
  return std::nullopt;
}

}  // namespace

std::string_view time_format_name(TimeFormat format) {
  return TIME_FORMAT_NAMES[clamp_index(static_cast<std::size_t>(format), 5)];
}

std::optional<TimeFormat> time_format_from_name(std::string_view name) {
  for (std::size_t i = 0; i < TIME_FORMAT_NAMES.size(); ++i)
    if (TIME_FORMAT_NAMES[i] == name) return static_cast<TimeFormat>(i);
  return std::nullopt;
}

std::string_view time_format_key(TimeFormat format) {
  return kKeys[clamp_index(static_cast<std::size_t>(format), 5)];
}

std::string_view grid_format_key(GridFormat format) {
  return kKeys[clamp_index(static_cast<std::size_t>(format), 6)];
}

std::string_view time_format_label(TimeFormat format) {
  return kLabels[clamp_index(static_cast<std::size_t>(format), 5)];
}

std::string_view grid_format_label(GridFormat format) {
  return kLabels[clamp_index(static_cast<std::size_t>(format), 6)];
}

std::optional<TimeFormat> parse_time_format(std::string_view text) {
  if (auto i = match(text, 5)) return static_cast<TimeFormat>(*i);
  return std::nullopt;
}

std::optional<GridFormat> parse_grid_format(std::string_view text) {
  if (auto i = match(text, 6)) return static_cast<GridFormat>(*i);
  return std::nullopt;
}

}  // namespace tessaphon::time
