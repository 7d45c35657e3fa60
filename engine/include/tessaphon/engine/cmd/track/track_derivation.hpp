#pragma once
// Track structure derived from existing tracks: aux inputs turned into routing folders whose
// members are the tracks feeding their bus, and the MIDI clips of MIDI and instrument tracks
// copied onto new MIDI tracks.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// {"converted": [{"members": n, "track": id}]}. A track feeding the bus that holds the aux (one
// of its folders) stays where it is: taking it in would make the two each other's folders.
TrackOutcome track_convert_aux_to_folder_command(Engine& engine, const Json& params);
// {"tracks": [{"clips": n, "from": id, "track": id}]}.
TrackOutcome track_extract_midi_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
