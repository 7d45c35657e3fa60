#pragma once
// The rules every timeline edit shares: a track is reached through its active playlist, locked
// clips are the time- or edit-locked ones, a playlist stays in start order (stable on the start
// alone), and a clip that gets a new length keeps its sync point and fades inside it.
#include <cstdint>
#include <limits>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

inline constexpr std::int64_t kUnboundedRoom = std::numeric_limits<std::int64_t>::max();

// The first track with the id; null when there is none.
const tssn::Track* find_track(const tssn::Session& session, std::uint64_t id);
tssn::Track* find_track_mut(tssn::Session& session, std::uint64_t id);

// The track's active playlist; null when the track is missing or its index is past the end.
// The writable form makes that one track private, no other.
const tssn::Playlist* find_active_playlist(const tssn::Session& session, std::uint64_t track);
tssn::Playlist* active_playlist_mut(tssn::Session& session, std::uint64_t track);

bool clip_locked(const tssn::Clip& clip);

// Stable on the start alone: clips with equal starts keep their order.
void sort_clips_by_start(tssn::Playlist& playlist);

// Length 0, equal power, no curvature.
tssn::Fade cleared_fade();

// A negative sync point or one at or past the length becomes 0; fades are held within the length.
void limit_to_length(tssn::Clip& clip);

// Start within plus or minus 2^40, length within 1 .. 2^40.
std::int64_t bounded_start(std::int64_t start);
std::int64_t bounded_length(std::int64_t length);

// Ticks from the session's start at a sample position, through the tempo map.
std::int64_t ticks_at(const tssn::Session& session, std::int64_t position);

}  // namespace tessaphon::engine
