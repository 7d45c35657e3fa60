#pragma once
// The entries that session inspection lists for markers, groups and a track's automation. Each
// entry is an object whose keys are written in byte order.
#include <span>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// One {end, id, kind, name, number, start} per memory location, in the session's order.
Json marker_entries(std::span<const tssn::MemoryLocation> markers);

// One {active, id, letter, members, name} per group, in the session's order.
Json group_entries(std::span<const tssn::Group> groups);

// One {param, points} per lane that holds points, in the track's lane order: `points` is the
// number of points, or with `full` the array of {at, value} objects.
Json lane_entries(const tssn::Track& track, bool full);

}  // namespace tessaphon::engine
