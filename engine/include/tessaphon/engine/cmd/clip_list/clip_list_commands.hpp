#pragma once
// The Clip List's commands: automatic names for the pieces later cuts make of chosen clips, and
// removing clips and audio files from the session (the files stay on disk).
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> clip_auto_rename_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> clip_clear_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
