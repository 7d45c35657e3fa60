#pragma once
// Creating and deleting fades and crossfades over a range, setting one fade of one clip exactly,
// and fading a clip from its start or to its end at the insertion point.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_fades_create_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_fades_delete_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_fade_to_start_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_fade_to_end_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
