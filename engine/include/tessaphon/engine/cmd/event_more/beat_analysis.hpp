#pragma once
// Beat analysis: the onsets in the chosen tracks' audio over a range, a tempo estimated from their
// spacing, and optionally the clips split at the onsets and the tempo written at the range start.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

EventMoreOutcome event_beat_analysis_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
