#pragma once
// Reading grid and nudge values from command arguments, the default value of each time format,
// and the counter, grid, grid-lines, nudge and ruler commands that store them in the edit state.
#include <expected>
#include <optional>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/time/time_format.hpp"

namespace tessaphon::engine {

class Engine;

// The time format a value belongs to: notes Bars|Beats, seconds Min:Secs, frames and timecode
// steps Timecode, feet+frames steps Feet+Frames, samples Samples.
time::TimeFormat grid_value_format(const time::GridValue& value);

// What a value becomes when it has to change to `format`: a 1/16 note, 1 second, 1 frame,
// 1 frame, 100 samples.
time::GridValue default_grid_value(time::TimeFormat format);

// The new grid or nudge value asked for by `step` (an integer, at most 16 steps), else `value` (a
// note text or an object of seconds, frames, timecode, feet_frames or samples), else `format`,
// else the current value when `follow_main` or `lines` is present; nothing when the arguments
// name no value.
std::optional<time::GridValue> parse_grid_params(const Json& params, const time::GridValue& current);

std::expected<Json, CommandError> view_ruler_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_main_counter_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_sub_counter_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_grid_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_grid_lines_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_nudge_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
