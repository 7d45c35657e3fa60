#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaphon::time {

// How a counter or ruler shows a position.
enum class TimeFormat : std::uint8_t {
  BarsBeats,
  MinSecs,
  Timecode,
  FeetFrames,
  Samples,
};

// What the grid follows: a time format, or clips and markers.
enum class GridFormat : std::uint8_t {
  BarsBeats,
  MinSecs,
  Timecode,
  FeetFrames,
  Samples,
  ClipsMarkers,
};

// Variant names as a document stores them ("BarsBeats", ...), in index order.
inline constexpr std::array<std::string_view, 5> TIME_FORMAT_NAMES = {
    "BarsBeats", "MinSecs", "Timecode", "FeetFrames", "Samples"};

std::string_view time_format_name(TimeFormat format);
// Exact, case-sensitive match of a stored variant name.
std::optional<TimeFormat> time_format_from_name(std::string_view name);

// The key used by commands and settings ("bars_beats", ...).
std::string_view time_format_key(TimeFormat format);
std::string_view grid_format_key(GridFormat format);
// The label the user sees ("Bars|Beats", ...).
std::string_view time_format_label(TimeFormat format);
std::string_view grid_format_label(GridFormat format);

// A key exactly, or a label in any ASCII case; no trimming.
std::optional<TimeFormat> parse_time_format(std::string_view text);
std::optional<GridFormat> parse_grid_format(std::string_view text);

}  // namespace tessaphon::time
