#pragma once
// Track groups: made from tracks, renamed and re-membered, switched on and off, deleted. The
// group holds its members; tracks carry no reference to their groups.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// The longest group name `track.group_modify` stores, in characters.
inline constexpr std::size_t kGroupNameLimit = 256;

TrackOutcome track_group_command(Engine& engine, const Json& params);
TrackOutcome track_ungroup_command(Engine& engine, const Json& params);
TrackOutcome track_group_toggle_command(Engine& engine, const Json& params);
TrackOutcome track_group_modify_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
