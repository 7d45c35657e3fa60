#pragma once
// Putting a reworked clip in the place of the clip it was made from.
#include <cstdint>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Takes clip `old_id` off the track's active playlist and places `replacement` there, clearing its
// span (also when the old clip is not there). Clips that overlapped the old clip's head stay as
// they were when the replacement starts no earlier, and those over its tail when the replacement
// ends no later; the playlist stays sorted.
void replace_clip(tssn::Session& session, std::uint64_t track, std::uint64_t old_id, tssn::Clip replacement);

}  // namespace tessaphon::engine
