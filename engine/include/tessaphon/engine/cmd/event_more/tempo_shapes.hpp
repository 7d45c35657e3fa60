#pragma once
// Tempo drawn across a range: ramps along a line, a power curve or a half-cosine, a range's
// tempos scaled to a new length, and the tempo that makes a range last a number of bars. Each
// puts the tempo in force after the range back at its end, so later music keeps its timing.
#include <cstdint>
#include <string_view>

#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

enum class TempoCurve : std::uint8_t { Linear, Parabolic, SCurve };

// Replaces the tempo events inside the range by one event per `resolution` step, from the start
// tempo towards `end_bpm`; answers {"events", "start_tick", "end_tick"}.
EventMoreOutcome build_tempo_curve(Engine& engine, TempoCurve curve, std::string_view command, const Json& params);

EventMoreOutcome event_tempo_linear_command(Engine& engine, const Json& params);
EventMoreOutcome event_tempo_parabolic_command(Engine& engine, const Json& params);
EventMoreOutcome event_tempo_s_curve_command(Engine& engine, const Json& params);
EventMoreOutcome event_tempo_stretch_command(Engine& engine, const Json& params);
EventMoreOutcome event_identify_beat_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
