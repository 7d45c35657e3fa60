#pragma once
// Clip commands that rework clips in place: regrouping, dissolving loops, conforming to the
// session tempo and undoing vari-speed.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> clip_regroup_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> clip_unloop_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> clip_conform_to_tempo_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
