#pragma once
// `track.delete`: removes tracks and repairs what pointed at them. Members of a deleted folder
// move up to the nearest folder that stays and are re-routed; a deleted folder's bus goes too
// unless something outside the folder still uses it; selection and groups forget the ids.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// Answers {"deleted": n}.
TrackOutcome track_delete_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
