#pragma once
// MIDI input quantize: the settings kept in the edit state that retrospective record applies to
// played notes.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// {"enabled", "grid_ticks", "strength", "swing"} as stored, with 240, 100 and 0 for values that
// are absent or not finite.
Json input_quantize_state(const tssn::EditState& edit);

EventMoreOutcome event_input_quantize_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
