#pragma once
// MIDI real-time properties of tracks (velocity, transpose, duration and delay, applied when the
// notes play without changing them) and the MIDI Operations window's picture.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// Every stored real-time property, keyed "<track>.<property>", in key order.
Json stored_rtp(const tssn::EditState& edit);

EventMoreOutcome event_midi_ops_window_command(Engine& engine, const Json& params);
EventMoreOutcome event_midi_rtp_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
