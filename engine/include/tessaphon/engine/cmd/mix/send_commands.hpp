#pragma once
// Send commands: assigning one of a track's ten sends to a bus (or re-targeting it), removing a
// send, and setting its level, pan, mute and pre-fader switch.
#include "tessaphon/engine/cmd/mix/strip_commands.hpp"

namespace tessaphon::engine {

MixOutcome mix_send_command(Engine& engine, const Json& params);
MixOutcome mix_send_remove_command(Engine& engine, const Json& params);
MixOutcome mix_send_level_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
