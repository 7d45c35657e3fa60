#pragma once
// Loading an audio file into an instrument track's built-in Sampler, and detaching it again.
#include <cstdint>
#include <expected>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// The first target track of `params` ("tracks", "track" or the selection) when it is an
// instrument track: "no track" and "only instrument tracks have a sampler" otherwise.
std::expected<std::uint64_t, CommandError> sampler_track(const Engine& engine,
                                                         std::string_view command,
                                                         const Json& params);

// {track?, path, params?}: the file decoded, brought to the session rate (at most ten minutes of
// 192 kHz stereo) and added as a new source; the track's instrument becomes the Sampler when it
// is not already (an existing Sampler keeps its preset and parameters), plays the new source and
// takes the given parameters, clamped into range. {track, source, name, frames, channels,
// sample_rate}. Nothing changes before the file has been read and decoded.
std::expected<Json, CommandError> sampler_load(Engine& engine, const Json& params);

// {track?}: the track's Sampler keeps its parameters but plays no sample; {track, cleared}.
std::expected<Json, CommandError> sampler_clear(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
