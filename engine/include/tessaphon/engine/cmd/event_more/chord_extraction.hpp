#pragma once
// Naming the chord of each bar from the MIDI notes sounding in it, and marking where it changes.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

EventMoreOutcome event_extract_chords_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
