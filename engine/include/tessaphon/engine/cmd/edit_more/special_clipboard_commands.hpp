#pragma once
// Copy, Cut, Clear and Paste Special: one aspect of the selection (automation of one kind, the
// clip effects of clips) moves through the clipboard without the clips themselves.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// "no clip effects have been copied" while the clipboard holds none.
std::optional<std::string> needs_copied_clip_effects(const Engine& engine);

std::expected<Json, CommandError> edit_cut_pan_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_cut_plugin_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_cut_all_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_all_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_pan_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_plugin_automation_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_clip_effects_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_cut_clip_effects_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_clear_clip_effects_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_paste_clip_effects_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
