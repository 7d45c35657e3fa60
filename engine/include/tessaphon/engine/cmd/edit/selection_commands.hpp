#pragma once
// Commands that set and reshape the edit selection: the general setter, deselect, the exchange
// with the timeline selection, moving and scaling the range, and growing or shrinking the track
// selection. They change only the edit state and are not undo steps.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_select_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_select_none_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_select_all_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_selection_to_timeline_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_timeline_to_selection_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_move_selection_left_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_move_selection_right_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_halve_selection_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_double_selection_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_extend_selection_up_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_extend_selection_down_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_remove_selection_top_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_remove_selection_bottom_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
