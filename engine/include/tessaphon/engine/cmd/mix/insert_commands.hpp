#pragma once
// Insert commands: putting a plug-in into one of a track's ten insert slots, removing, bypassing
// and moving it, setting its parameters, and storing its saved state. Plug-ins are named by
// identifier and looked up exactly; parameter values are held within the parameter's range.
#include "tessaphon/engine/cmd/mix/strip_commands.hpp"

namespace tessaphon::engine {

// The Base64 text of all plug-in states stored in one session stays below this many bytes, so
// that a session always stays small enough to be saved.
inline constexpr std::uint64_t kStoredStatesLimit = std::uint64_t{128} << 20;

MixOutcome mix_insert_command(Engine& engine, const Json& params);
MixOutcome mix_insert_remove_command(Engine& engine, const Json& params);
MixOutcome mix_insert_bypass_command(Engine& engine, const Json& params);
MixOutcome mix_insert_param_command(Engine& engine, const Json& params);
MixOutcome mix_insert_params_command(Engine& engine, const Json& params);
MixOutcome mix_insert_move_command(Engine& engine, const Json& params);
// {track, slot: 0..9 | "a".."j" | "instrument", state: base64 | null} → {bytes}.
MixOutcome mix_insert_state_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
