#pragma once
// The commands that make, open, save, revert and close the session.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> session_new_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_open_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_close_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_save_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_save_as_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_save_copy_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_save_template_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> session_revert_command(Engine& engine, const Json& params);

// "the session has not been saved" while the engine knows no file of the session.
std::optional<std::string> require_saved_session(const Engine& engine);

}  // namespace tessaphon::engine
