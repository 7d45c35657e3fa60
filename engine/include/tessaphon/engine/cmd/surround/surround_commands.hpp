#pragma once
// Surround pans of tracks and sends, and the channel format of the session's main output.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::engine {

class Engine;

// `start` with every finite number among x, y, z, divergence, center and lfe_db put in, then each
// field made finite and held to its range.
tssn::SurroundPan apply_surround_args(tssn::SurroundPan start, const Json& params);

std::expected<Json, CommandError> mix_surround_pan_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> mix_send_surround_pan_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> setup_main_format_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
