#pragma once
// Choosing an instrument track's instrument plug-in and setting its built-in parameters.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {track?, plugin, params?}: a built-in, "clap:" or "vst3:" instrument replaces the first target
// track's instrument, every parameter at its default and those in `params` clamped into range.
// Other keys, unknown plug-ins and parameters, and plug-ins that are no instrument are refused
// before anything changes. {"plugin", "track"}.
std::expected<Json, CommandError> mix_instrument_command(Engine& engine, const Json& params);

// {track?, param, value}: one parameter of the track's built-in instrument, clamped into range.
// {"param", "track", "value": as stored}.
std::expected<Json, CommandError> mix_instrument_param_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
