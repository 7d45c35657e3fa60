#pragma once
// New tracks made out of existing ones: copies placed right after the tracks they copy, and
// commits that print a track's sound onto a new audio track.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// {"tracks": [copy ids]} in target order; the copies become the selection. The switches
// "playlists", "automation", "inserts" and "sends" (true unless given as false) keep those parts
// of the copy; a part left out keeps its shape (playlists by name, slots by count) but is emptied.
TrackOutcome track_duplicate_command(Engine& engine, const Json& params);

// {"tracks": [ids of the tracks holding the renders]} in target order; a target with nothing to
// commit adds no id. Serves the bounce row as well, and always refuses as `track.commit`.
TrackOutcome track_commit_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
