#pragma once
// The picture of the tempo and meter maps that the time and tempo operations windows show, and
// the per-track MIDI playback offsets.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// {"meters", "sample_rate", "selection", "song_start", "tempos"}.
Json time_ops_snapshot(const tssn::Session& session);

EventMoreOutcome event_time_ops_window_command(Engine& engine, const Json& params);
EventMoreOutcome event_midi_track_offsets_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
