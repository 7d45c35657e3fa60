#pragma once
// The session's buses and hardware outputs: listed, created, renamed and deleted, with the
// tracks that use them kept pointing at something that exists.
#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

namespace tessaphon::engine {

// {action?, name?, new_name?, format?, first_channel?}; every success answers with both lists.
SetupOutcome setup_io_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
