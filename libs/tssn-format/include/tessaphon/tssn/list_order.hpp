#pragma once
#include <cstdint>
#include <vector>

#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::tssn {

// Every order here is a stable sort: elements equal in their keys keep their relative order.

// By start (signed), then id (unsigned).
void sort_playlist_clips(Playlist& playlist);
// By position (signed).
void sort_lane_points(AutomationLane& lane);
// By start (signed); a location added at an occupied start lands after the ones there.
void sort_memory_locations(std::vector<MemoryLocation>& locations);

// Inserting (`amount` > 0) or cutting (< 0) time at `position`: every point at or after it moves
// by `amount`, saturating and floored at 0; then the points are sorted and only the first of
// several points at one position stays. A cut removes the points inside the cut range first.
void shift_lane_points(AutomationLane& lane, std::int64_t position, std::int64_t amount);
// Cutting the range [from, to): its points go, and the later ones move back by its length.
void cut_lane_points(AutomationLane& lane, std::int64_t from, std::int64_t to);

}  // namespace tessaphon::tssn
