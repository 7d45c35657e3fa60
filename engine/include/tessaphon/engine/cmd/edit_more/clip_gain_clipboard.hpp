#pragma once
// Clip gain through the clipboard: the absolute gain curve under a range is copied as points
// relative to the range start and pasted onto the clips under the paste span, leaving the gain
// outside the span as it was.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// "no clip gain has been copied" while the clipboard holds no copied track of clip gain.
std::optional<std::string> needs_copied_clip_gain(const Engine& engine);

std::expected<Json, CommandError> edit_copy_clip_gain_command(Engine& engine, const Json& args);
// Copies like `edit.copy_clip_gain`, then resets the gain of the clips as `edit.clear_clip_gain`.
std::expected<Json, CommandError> edit_cut_clip_gain_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_paste_clip_gain_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
