#pragma once
// The volume trim (a relative gain curve in dB riding on a track's volume) and VCA masters: trim
// written over a range, cleared, or folded into the volume automation, and VCA masters folded
// into the volume of every track that follows them.
#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// The trim lane's parameter: the plug-in form naming slot 255 (the track itself) and "trim".
tssn::AutoParam trim_param();

// Adds `other` (or, where it has no points, the constant `offset` dB) into the track's volume.
// Without points on either side only the fader moves (held to -144..12 dB). Otherwise the first
// volume lane is rewritten with a point at every position of either curve, each the sum of both
// curves there (the fader level standing in for a missing volume curve), and the fader stays.
void fold_into_volume(tssn::Track& track, const tssn::AutomationLane& other, float offset);

// {"tracks": number of tracks that lost a trim lane}.
TrackOutcome track_clear_trim_automation_command(Engine& engine, const Json& params);
// {tracks?, start?, end?, db}: holds `db` (-144..24) over the range on each target's trim lane,
// joined to the curve outside by guard points. Answers {"db": value written}.
TrackOutcome track_trim_automation_write_command(Engine& engine, const Json& params);
// {"tracks": number of tracks whose trim curve was folded into their volume}; trim lanes go.
TrackOutcome track_coalesce_trim_command(Engine& engine, const Json& params);
// The named or selected VCA masters, or every one when nothing is named or selected: each is
// folded into its members' volume and reset to 0 dB without volume lanes. Answers
// {"coalesced": [{"members": [ids], "vca": id}]}.
TrackOutcome track_coalesce_vca_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
