#pragma once
// Bringing tracks of another session document into the open session: their playlists, mixer,
// automation and audio, under identifiers of the open session.
#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

namespace tessaphon::engine {

// {path, tracks?: [names]} -> {"missing": [texts], "sources": count, "tracks": [new track ids]}.
SetupOutcome import_session_data_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
