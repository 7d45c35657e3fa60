#pragma once
// The event family: tempo and meter changes, time inserted or cut across the timeline, key
// changes, MIDI event operations and memory locations, with the pieces their handlers share.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/time/time_error.hpp"

namespace tessaphon::engine {

class Engine;

using EventOutcome = std::expected<Json, CommandError>;

// A refusal of the tempo map passed on as the bad-parameters error of `command`, carrying the
// map's own sentence ("invalid tempo 4", "invalid meter 7/6").
CommandError tempo_error_to_command_error(std::string_view command, const time::TimeError& error);

EventOutcome event_tempo_command(Engine& engine, const Json& params);
EventOutcome event_tempo_remove_command(Engine& engine, const Json& params);
EventOutcome event_meter_command(Engine& engine, const Json& params);
EventOutcome event_tempo_scale_command(Engine& engine, const Json& params);
EventOutcome event_tempo_constant_command(Engine& engine, const Json& params);
EventOutcome event_add_key_change_command(Engine& engine, const Json& params);
EventOutcome event_renumber_bars_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
