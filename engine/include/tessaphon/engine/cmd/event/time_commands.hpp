#pragma once
// Inserting and cutting a stretch of time across the whole timeline: the clips of every track's
// active playlist, its automation, the memory locations and the key changes move together; the
// tempo and meter map stays as it is.
#include <cstdint>

#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Opens [start, start + length) on every track and moves what lies at or after `start` later.
void insert_time(tssn::Session& session, std::int64_t start, std::int64_t length);
// Removes [start, end) on every track and closes the gap.
void cut_time(tssn::Session& session, std::int64_t start, std::int64_t end);

EventOutcome event_insert_time_command(Engine& engine, const Json& params);
EventOutcome event_cut_time_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
