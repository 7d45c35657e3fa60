#pragma once
// Finding the attacks in a track's audio, used by tab to transient.
#include <cstdint>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The transient positions (absolute samples) in the track's rendered audio over [start, end); an
// empty range means 0 to the session's content end. Never fails.
//
// The offline track render and the onset detector this needs are not in the engine yet; until
// they are, no transients are found, so tab to transient stops at clip boundaries and notes only.
std::vector<std::int64_t> detect_track_transients(const tssn::Session& session, std::uint64_t track,
                                                  std::int64_t start, std::int64_t end,
                                                  float sensitivity);

}  // namespace tessaphon::engine
