#pragma once
// On/off properties of tracks (inactive, hidden, pinned, frozen, ticks timebase) and the bypass of
// their inserts: a boolean argument sets the value, anything else toggles the targets as a group
// (on unless every target is on already).
#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// One boolean field of a track.
using TrackFlag = bool tssn::Track::*;

// Sets or toggles `flag` on the targets of `command`. The value is the first of "inactive",
// "hidden", "value" present in the arguments (whatever the command), else "ticks"; a boolean
// sets, anything else toggles. Answers {"value": v, "tracks": [ids]}.
TrackOutcome set_track_flag(Engine& engine, const Json& params, std::string_view command, TrackFlag flag);

TrackOutcome track_make_inactive_command(Engine& engine, const Json& params);
TrackOutcome track_hide_command(Engine& engine, const Json& params);
TrackOutcome track_pin_command(Engine& engine, const Json& params);
TrackOutcome track_freeze_command(Engine& engine, const Json& params);
TrackOutcome track_timebase_command(Engine& engine, const Json& params);
// Bypasses or un-bypasses every occupied insert slot of the targets; {"bypass": v}.
TrackOutcome track_bypass_inserts_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
