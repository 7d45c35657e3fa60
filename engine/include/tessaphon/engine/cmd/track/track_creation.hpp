#pragma once
// `track.new`: tracks of every kind, from the argument object as one row or from its `rows`.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// At most this many tracks per request, per row and rows per request.
inline constexpr std::int64_t kMaxNewTracks = 128;

// Creates the rows' tracks in order, selects exactly them and answers {"tracks": [ids]}.
TrackOutcome track_new_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
