#pragma once
// Memory locations: markers, remembered selections and numbered locations without a position,
// added, edited, deleted, recalled and stepped through.
#include <cstddef>
#include <expected>
#include <string_view>

#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The location that `number`, else `id`, else `name` names (the first key holding a usable value
// decides), as an index into the session's list; the refusal names `command`.
std::expected<std::size_t, CommandError> find_memory_location(const tssn::Session& session, const Json& params,
                                                              std::string_view command);

EventOutcome markers_add_command(Engine& engine, const Json& params);
EventOutcome markers_delete_command(Engine& engine, const Json& params);
EventOutcome markers_edit_command(Engine& engine, const Json& params);
EventOutcome markers_recall_command(Engine& engine, const Json& params);
EventOutcome markers_next_command(Engine& engine, const Json& params);
EventOutcome markers_previous_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
