#pragma once
// Spacing clips along their track: Space Clips lines up the chosen clips of each track one after
// another with a fixed gap, and Snap to Next or Previous moves each clip until it touches its
// neighbour.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {"clips": clips placed, "gap": samples}. Tracks holding fewer than two chosen clips stay as
// they are; the placed clips never clear one another, even when a short gap makes them overlap.
std::expected<Json, CommandError> edit_space_clips_command(Engine& engine, const Json& args);
// {"moved": clips moved}; locked clips stay.
std::expected<Json, CommandError> edit_snap_next_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_snap_previous_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
