#pragma once
// Repeating clips right after themselves, the copies sharing the clip's loop id.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {clips?, count?, length?, fill?}: `count` clips in all (default 4, 1..1000), or up to `length`
// samples, or up to the next clip on the track (the session end without one), the last copy cut
// short; `fill` wins over `length`, `length` over `count`. A fill or length needing more than 1000
// copies is refused. {"loops": copies made}.
std::expected<Json, CommandError> clip_loop_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
