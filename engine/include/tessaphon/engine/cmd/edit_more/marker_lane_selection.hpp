#pragma once
// The marker ruler lanes (1 on top to 5) that the edit selection covers, kept in the edit state's
// values "selection.marker_lane.top" and "selection.marker_lane.bottom". Moving or extending them
// answers {"lanes": [top, bottom], "markers": [numbers]}: the markers on those lanes that start
// within the edit selection (at its start when it is empty).
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_marker_lane_move_up_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_marker_lane_move_down_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_marker_lane_extend_up_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_marker_lane_extend_down_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
