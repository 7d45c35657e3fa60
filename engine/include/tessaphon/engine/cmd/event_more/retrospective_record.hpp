#pragma once
// Turning MIDI the caller captured into a clip on a MIDI or instrument track.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

EventMoreOutcome event_retrospective_record_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
