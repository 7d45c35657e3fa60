#include "tessaphon/engine/engine.hpp"

#include <utility>

namespace tessaphon::engine {

Engine engine_new(tssn::Session session) {
  Engine engine;
  engine.session = std::make_shared<const tssn::Session>(std::move(session));
  return engine;
}

bool session_modified(Engine& engine) {
  if (!engine.saved) return false;
  if (!engine.modified_checked || engine.modified_checked_at != engine.revision) {
    engine.modified = !(*engine.session == *engine.saved);
    engine.modified_checked_at = engine.revision;
    engine.modified_checked = true;
  }
  return engine.modified;
}

}  // namespace tessaphon::engine
