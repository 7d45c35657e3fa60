#pragma once
// Moving tracks in the list and into and out of routing folders. Members whose output went to
// the main mix, or to the folder they leave, are re-pointed at their new folder's bus.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// One row to a new index; folder links stay as they are. Answers {}.
TrackOutcome track_move_command(Engine& engine, const Json& params);
// Wraps the targets in a new folder track with its own bus: {"folder": id, "bus": id}.
TrackOutcome track_move_to_new_folder_command(Engine& engine, const Json& params);
// Moves the targets, with their contents, into an existing folder: {"folder": id, "moved": n}.
TrackOutcome track_move_to_folder_command(Engine& engine, const Json& params);
// Lifts the targets one folder level up: {"removed": n}.
TrackOutcome track_remove_from_folder_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
