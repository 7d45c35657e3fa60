#pragma once
// Stretching clips in time: rendered with the pitch kept on tracks with an elastic algorithm, as a
// varispeed factor elsewhere; and taking the stretch away again. The first rendered stretch keeps
// the clip's earlier source, offset and length in the edit state's values
// ("elastic.{clip}.src/.off/.len", and ".ratio" of the last render), so that later stretches start
// from that audio and warp removal can give it back.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {clips?, ratio?: 1.0}: the ratio held to 0.05..20. {"ratio", "rendered"}.
std::expected<Json, CommandError> clip_elastic_properties_command(Engine& engine, const Json& params);
// {clips?}: stretch 1 and the kept audio back. {"restored"}.
std::expected<Json, CommandError> clip_remove_warp_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
