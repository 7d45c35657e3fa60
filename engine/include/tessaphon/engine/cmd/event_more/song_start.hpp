#pragma once
// Moving the song start: the tempo and meter map and the clips of tick-based tracks shift with
// it, so bar 1 and the music written against the grid begin at the new place.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

EventMoreOutcome event_move_song_start_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
