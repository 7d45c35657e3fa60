#pragma once
// Moving listed clips in time and across tracks in the current Edit mode, and toggling their mute.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_move_clips_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_mute_clips_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
