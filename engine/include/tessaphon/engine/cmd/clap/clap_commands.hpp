#pragma once
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {rescan?: bool}: the CLAP plug-ins the host knows, as JSON descriptions in registry order, after
// scanning again when "rescan" is true. Changes nothing in the engine.
std::expected<Json, CommandError> clap_plugins_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
