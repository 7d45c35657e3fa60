#pragma once
// "Get Info" and "Quit": neither changes the session. Quitting only answers that the application
// may end; while recording, the command entry refuses it before it runs.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// The session's summary description, as "session.inspect" gives it without full detail.
std::expected<Json, CommandError> file_get_info_command(Engine& engine, const Json& params);
// {"quit": true}.
std::expected<Json, CommandError> app_quit_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
