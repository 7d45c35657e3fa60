// Restore and Flatten Performance.
#include "tessaphon/engine/cmd/event_more/stored_performances.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/event/midi_event_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

EventMoreOutcome restore_or_flatten_performance(Engine& engine, const Json& params, PerformanceAction action) {
  std::vector<std::uint64_t> kept;
  for (const auto id : resolve_clips(engine, params)) {
    const auto found = tssn::find_clip_by_id(engine.session(), id);
    if (found && found->clip->content.kind == tssn::ClipContent::Kind::Midi) kept.push_back(id);
  }
  auto& session = engine.session_mut();
  std::uint64_t count = 0;
  for (const auto id : kept) {
    if (action == PerformanceAction::Flatten) {
      session.midi_originals.insert_or_assign(id, tssn::find_clip_by_id(session, id)->clip->content.sequence);
      ++count;
      continue;
    }
    const auto stored = session.midi_originals.find(id);
    if (stored == session.midi_originals.end()) continue;
    if (tssn::find_clip_by_id(session, id)->clip->content.sequence == stored->second) continue;
    *find_midi_sequence(session, id) = stored->second;
    ++count;
  }
  Json result = Json::object();
  add_field(result, "clips", count);
  return result;
}

EventMoreOutcome event_restore_performance_command(Engine& engine, const Json& params) {
  return restore_or_flatten_performance(engine, params, PerformanceAction::Restore);
}

EventMoreOutcome event_flatten_performance_command(Engine& engine, const Json& params) {
  return restore_or_flatten_performance(engine, params, PerformanceAction::Flatten);
}

}  // namespace tessaphon::engine
