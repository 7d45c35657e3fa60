#pragma once
// Stored MIDI performances: a clip's whole sequence kept beside the session under the clip's id,
// put back by Restore and replaced by Flatten.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

enum class PerformanceAction : std::uint8_t { Restore, Flatten };

// {"clips": the number of clips restored or stored}.
EventMoreOutcome restore_or_flatten_performance(Engine& engine, const Json& params, PerformanceAction action);

EventMoreOutcome event_restore_performance_command(Engine& engine, const Json& params);
EventMoreOutcome event_flatten_performance_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
