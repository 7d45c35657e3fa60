#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/grid_value.hpp"

namespace tessaphon::time {

// Positions counted in feet, frames, quarter frames or subframes at a frame rate. `offset` is a
// whole number of frames added before the units are formed (the feet+frames start). A sample
// rate of 0 is taken as 1. Boundaries are computed from the unit index each time, so they never
// drift at the 1001-based rates.

// Index of the unit holding the position.
__int128 frames_at_rate(FeetFramesStep unit, std::int64_t samples, std::uint32_t rate,
                        FrameRate fr, std::int64_t offset);
// First sample at or after the exact start of unit `index`, saturated.
std::int64_t frame_unit_start(FeetFramesStep unit, __int128 index, std::uint32_t rate,
                              FrameRate fr, std::int64_t offset);
// First unit boundary strictly after the position (unless it is the largest position).
std::int64_t next_frame_unit(FeetFramesStep unit, std::int64_t samples, std::uint32_t rate,
                             FrameRate fr, std::int64_t offset);
// The nearest unit boundary; a tie goes to the earlier one.
std::int64_t snap_to_frame_unit(FeetFramesStep unit, std::int64_t samples, std::uint32_t rate,
                                FrameRate fr, std::int64_t offset);
// Boundaries b with from <= b < to, ascending, at most `max_count`.
std::vector<std::int64_t> frame_unit_boundaries(FeetFramesStep unit, std::int64_t from,
                                                std::int64_t to, std::uint32_t rate, FrameRate fr,
                                                std::int64_t offset, std::size_t max_count);

}  // namespace tessaphon::time
