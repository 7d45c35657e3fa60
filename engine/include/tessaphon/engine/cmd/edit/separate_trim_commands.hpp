#pragma once
// Separate, heal and trim commands over tracks and a range or the insertion point.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_separate_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_separate_on_grid_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_separate_at_transients_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_heal_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_trim_to_selection_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_trim_start_to_insertion_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_trim_end_to_insertion_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_trim_clip_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
