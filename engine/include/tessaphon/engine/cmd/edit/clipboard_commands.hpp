#pragma once
// Cut, copy, paste, clear, the clear-special commands and repeat to fill: the edit commands
// around the engine's clipboard.
#include <cstdint>
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_cut_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_paste_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_clear_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_clear_clip_gain_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_clear_all_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_clear_pan_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_clear_plugin_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_paste_repeat_to_fill_command(Engine& engine, const Json& args);

// Clears [start, end) of the track (locks respected); with `with_automation` the track's points
// in the range go first.
void remove_range_on_track(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
                           bool ripple, bool with_automation);

}  // namespace tessaphon::engine
