#pragma once
// Re-rendering vari-speed clips so that they keep their length and play at their own pitch.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// Forgets each target clip's pitch setting; an audio clip playing at another speed than its
// source's is rendered, pitch kept, to a new source of its current length and replaced by a clip
// of that source at normal speed. A failed render ends the command. Gives {"clips": rendered}.
std::expected<Json, CommandError> clip_remove_pitch_shift_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
