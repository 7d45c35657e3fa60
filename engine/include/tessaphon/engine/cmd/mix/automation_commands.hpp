#pragma once
// Automation commands: breakpoints, constant ranges, clearing and thinning lanes, writing the
// mixer's present values into lanes, moving gain between clip gain and volume automation, and
// copying volume automation to a send level lane. A lane a command needs is created at the end of
// the track's lane list.
#include "tessaphon/engine/cmd/mix/strip_commands.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// The static value of `param` on the track: the fader level, a pan, 1 or 0 for a mute, a send's
// level (-144 without a send), pan or mute, or a stored plug-in parameter (0 when unset).
float current_param_value(const tssn::Track& track, const tssn::AutoParam& param);

// Moves the deviation of the volume automation from the fader over `range` into the gain
// envelopes of the clips under it, then holds the fader level there.
void volume_automation_to_clip_gain(tssn::Track& track, tssn::Range range);
// Folds the gain of the clips meeting `range` into the volume automation and resets their gain.
void clip_gain_to_volume_automation(tssn::Track& track, tssn::Range range);

MixOutcome automation_set_point_command(Engine& engine, const Json& params);
MixOutcome automation_write_range_command(Engine& engine, const Json& params);
MixOutcome automation_clear_command(Engine& engine, const Json& params);
MixOutcome automation_thin_command(Engine& engine, const Json& params);
MixOutcome automation_thin_all_command(Engine& engine, const Json& params);
MixOutcome automation_write_to_current_command(Engine& engine, const Json& params);
MixOutcome automation_write_to_all_command(Engine& engine, const Json& params);
MixOutcome automation_volume_to_clip_gain_command(Engine& engine, const Json& params);
MixOutcome automation_clip_gain_to_volume_command(Engine& engine, const Json& params);
MixOutcome automation_copy_to_send_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
