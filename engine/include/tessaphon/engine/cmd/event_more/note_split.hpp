#pragma once
// Counting the notes of MIDI clips within a pitch range, or moving them out onto a new MIDI track
// beside each clip's own (one new track per source track, however many of its clips split).
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

EventMoreOutcome event_select_split_notes_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
