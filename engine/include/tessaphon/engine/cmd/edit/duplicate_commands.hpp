#pragma once
// Commands that copy the selected material behind itself or into a new playlist, move clips by a
// distance, and open or clear time at the selection.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_duplicate_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_repeat_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_shift_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_nudge_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_insert_silence_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_to_new_playlist_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
