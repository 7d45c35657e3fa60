#pragma once
// The engine that owns the open session. For now it holds the session, its revision and the last
// saved copy; commands, undo and the journal join it later.
#include <cstdint>
#include <memory>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

struct Engine {
  // The open session, shared with readers such as playback as an immutable snapshot.
  std::shared_ptr<const tssn::Session> session;
  // Moves whenever the session changes.
  std::uint64_t revision = 0;
  // The session as last saved or opened; none for a session never saved.
  std::shared_ptr<const tssn::Session> saved;
  // The answer of the last modified check and the revision it was worked out at.
  bool modified = false;
  std::uint64_t modified_checked_at = 0;
  bool modified_checked = false;
};

// The engine around `session`, its first open session.
Engine engine_new(tssn::Session session);

// Whether the open session differs from its saved copy (false without one). The comparison runs
// again only after the revision has moved; the answer is cached in the engine.
bool session_modified(Engine& engine);

}  // namespace tessaphon::engine
