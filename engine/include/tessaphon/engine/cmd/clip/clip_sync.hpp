#pragma once
// Clip sync points (an offset from the clip's start, 0 meaning none) and moving clips so that
// their sync point, or else their start, lands on the grid.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {clip?, at?}: the sync point at `at` (default: the edit selection's start), held within the
// clip; at or before the start it is removed. {}.
std::expected<Json, CommandError> clip_identify_sync_point_command(Engine& engine, const Json& params);
// {clips?}: {"clips": sync points removed}; the session is untouched when there were none.
std::expected<Json, CommandError> clip_remove_sync_point_command(Engine& engine, const Json& params);
// {clips?}: each clip moved by its own shift onto the grid, all shifts worked out first.
// {"clips": clips found}.
std::expected<Json, CommandError> clip_quantize_to_grid_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
