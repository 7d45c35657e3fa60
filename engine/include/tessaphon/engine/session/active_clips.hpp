#pragma once
// The two rules every timeline query of the engine shares: where a clip ends, and which clips of a
// track are on the timeline.
#include <cstdint>
#include <span>

#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// The clip's start plus its length, saturating at the signed 64-bit limits.
std::int64_t clip_end(const tssn::Clip& clip);

// The clips of the track's active playlist in stored order; none when `active_playlist` is past
// the end of the playlists.
std::span<const tssn::Clip> active_clips(const tssn::Track& track);

}  // namespace tessaphon::engine
