#pragma once
// The Edit mode and Edit tool switches and the two marks that go with the mode: snapping in the
// free modes and the lock that keeps Shuffle from being chosen. Not undo steps.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_mode_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_tool_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_snap_to_grid_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_shuffle_lock_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
