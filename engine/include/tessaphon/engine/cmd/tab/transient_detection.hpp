#pragma once
// Finding the attacks in a track's audio, used by tab to transient.
#include <cstdint>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The transient positions (absolute samples) in the track's clips rendered offline with their clip
// effects over [start, end); an empty range means 0 to the session's content end. Never fails: a
// missing track, or a range too long to render at once, has none.
std::vector<std::int64_t> detect_track_transients(const tssn::Session& session, std::uint64_t track,
                                                  std::int64_t start, std::int64_t end,
                                                  float sensitivity);

}  // namespace tessaphon::engine
