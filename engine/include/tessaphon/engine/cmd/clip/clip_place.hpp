#pragma once
// Putting an audio file of the session on the timeline as a clip that plays all of it.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {source: id, track?: id | name, at?: position}: on the given audio track, else on a new mono or
// stereo audio track named after the file, at `at` (default: the edit selection's start; never
// before 0). In Shuffle mode the clip goes to the nearest clip boundary and later clips move aside.
// {"clip", "track"}.
std::expected<Json, CommandError> clip_place_source_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
