#include "tessaphon/engine/cmd/event_more/tick_range.hpp"

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {

std::expected<TickRange, CommandError> resolve_tick_range(const Engine& engine, std::string_view command,
                                                          const Json& params) {
  const auto range = resolve_range(engine, command, params);
  if (!range) return std::unexpected(range.error());
  if (range->end <= range->start)
    return std::unexpected(CommandError::bad_parameters(std::string(command), "select a range on the timeline"));
  const auto& session = engine.session();
  TickRange out{range->start, range->end, time::samples_to_tick(session.tempo, range->start, session.sample_rate),
                time::samples_to_tick(session.tempo, range->end, session.sample_rate)};
  if (out.start_tick >= out.end_tick)
    return std::unexpected(CommandError::bad_parameters(std::string(command), "the selection is too short"));
  return out;
}

}  // namespace tessaphon::engine
