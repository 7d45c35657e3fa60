#pragma once
// Commands that grow or play the selection: duplicating the edit selection behind itself and
// extending the selection over the copy, widening the track selection to whole folders, and
// playing the timeline selection.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {"clips": clips pasted, "selection": {"start", "end"}}.
std::expected<Json, CommandError> edit_duplicate_extend_command(Engine& engine, const Json& args);
// {"tracks": the selected track ids, in session order}.
std::expected<Json, CommandError> edit_extend_up_to_members_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_extend_down_to_members_command(Engine& engine, const Json& args);
// Asks the transport to locate to the timeline selection (the edit selection when that is empty)
// and play; {"start", "end"}.
std::expected<Json, CommandError> edit_play_timeline_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
