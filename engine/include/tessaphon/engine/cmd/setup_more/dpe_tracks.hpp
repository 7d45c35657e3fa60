#pragma once
// Readying tracks for destructive punch recording: each chosen audio track becomes one continuous
// clip from the session start to a little past its last clip.
#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

namespace tessaphon::engine {

// {tracks? | track?}; else the record-enabled tracks. Answers {"prepared": tracks consolidated}.
SetupOutcome prepare_dpe_tracks_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
