#pragma once
// The MIDI note family: one MIDI clip's notes listed, added, edited, deleted and moved, and new
// empty MIDI clips.
#include <expected>

#include "tessaphon/engine/catalog/command_catalog.hpp"

namespace tessaphon::engine {

using MidiOutcome = std::expected<Json, CommandError>;

}  // namespace tessaphon::engine
