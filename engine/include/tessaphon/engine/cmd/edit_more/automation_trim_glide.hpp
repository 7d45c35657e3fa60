#pragma once
// Applying the current control values to the automation of a range. Trim offsets every enabled
// lane inside the range so it starts at the parameter's current value; glide ramps each lane
// from its value at the range start to the current value at the end (pan lanes alone on
// request). Guard points at the edges keep the curve outside the range as it was. Mute lanes are
// never written. Answers {"lanes": lanes written}.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_automation_trim_to_all_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_automation_glide_to_all_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_automation_glide_pan_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
