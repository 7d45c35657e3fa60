#pragma once
// Folding one gain stage into the other. Clip gain to volume adds each non-plain clip gain into
// the track's volume automation and resets those clips to 0 dB; volume to clip gain adds the
// volume (automation, else the fader) into every audio clip's gain, removes the volume lane and
// puts the fader at 0 dB. Both answer {"clips": clips folded}.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_coalesce_clip_gain_to_volume_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_coalesce_volume_to_clip_gain_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
