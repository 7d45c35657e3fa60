#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::time {

// Grid and nudge values as sample positions. No offset applies here: callers that align a frame
// grid to the timecode start shift positions before and after.

// Length of one step at the position, at least 1 sample. Lengths are clamped: seconds to
// 0.00001..3600, frames to 1..1000000, samples to at least 1.
std::int64_t grid_step_length(const GridValue& value, std::int64_t position, std::uint32_t rate,
                              const TempoMapData& map, FrameRate fr);

// The grid line at or before the position. Note grids restart at every bar line (whole notes
// and dotted bars count from tick 0).
std::int64_t grid_floor(const GridValue& value, std::int64_t position, std::uint32_t rate,
                        const TempoMapData& map, FrameRate fr);

// The first grid line strictly after the position; note grids also stop at each bar line.
std::int64_t grid_next(const GridValue& value, std::int64_t position, std::uint32_t rate,
                       const TempoMapData& map, FrameRate fr);

// Cells of a fixed-length grid: Seconds, Frames, Timecode and Samples values (Note and
// FeetFrames values have none and give 0). Timecode seconds at drop-frame rates follow the
// labels, so the first second of a dropped minute is shorter.
std::int64_t grid_cell_index(const GridValue& value, std::int64_t position, std::uint32_t rate,
                             FrameRate fr);
std::int64_t grid_cell_start(const GridValue& value, std::int64_t index, std::uint32_t rate,
                             FrameRate fr);

// Grid lines g with from <= g < to, ascending, at most `max_count`.
std::vector<std::int64_t> grid_lines(const GridValue& value, std::int64_t from, std::int64_t to,
                                     std::uint32_t rate, const TempoMapData& map, FrameRate fr,
                                     std::size_t max_count);

}  // namespace tessaphon::time
