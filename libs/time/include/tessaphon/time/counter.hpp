#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/time/time_error.hpp"
#include "tessaphon/time/time_format.hpp"

namespace tessaphon::time {

// Counter texts of a sample position. The timecode start (samples) applies to Timecode only and
// the feet+frames start (frames) to Feet+Frames only:
//   Bars|Beats "2| 1| 000", Min:Secs "0:01.875", Timecode "00:01:00;02" (';' at drop-frame rates),
//   Feet+Frames "1+00", Samples "-123".
std::string format_time(std::int64_t position, TimeFormat format, std::uint32_t rate,
                        const TempoMapData& map, FrameRate fr, std::int64_t timecode_start,
                        std::int64_t feet_frames_start);

// Counter text of a length starting at `start`; Bars|Beats counts bars and beats from zero
// ("0| 1| 000" is one beat) and no start offsets apply.
std::string format_length(std::int64_t start, std::int64_t length, TimeFormat format,
                          std::uint32_t rate, const TempoMapData& map, FrameRate fr);

// Reads a typed counter text back to a sample position. Fails with a Parse error whose kind is
// the format's label (or "timecode" for a text that is no timecode at all).
std::expected<std::int64_t, TimeError> parse_counter_text(std::string_view text, TimeFormat format,
                                                          std::uint32_t rate,
                                                          const TempoMapData& map, FrameRate fr,
                                                          std::int64_t timecode_start,
                                                          std::int64_t feet_frames_start);

}  // namespace tessaphon::time
