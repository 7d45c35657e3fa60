#pragma once
// The part of a track worth analysing, and the attacks found in it. Analysis commands cut their
// range to where the track holds material, so an over-wide selection does not render minutes of
// silence.
#include <cstdint>
#include <utility>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// [start, end) raised to 0 and held to the track's limit: the latest clip end of its active
// playlist (0 without clips) plus one second. A missing track gives the empty range (start, start).
std::pair<std::int64_t, std::int64_t> clamp_range_to_track(const tssn::Session& session, std::uint64_t track,
                                                           std::int64_t start, std::int64_t end);

// The transient positions (absolute samples) in the track's clips rendered offline with their clip
// effects over [start, end) cut to the track's limit; an empty range means 0 to the session's
// content end. Never fails: a missing track, or a range too long to render at once, has none.
std::vector<std::int64_t> transient_positions(const tssn::Session& session, std::uint64_t track, std::int64_t start,
                                              std::int64_t end, float sensitivity);

}  // namespace tessaphon::engine
