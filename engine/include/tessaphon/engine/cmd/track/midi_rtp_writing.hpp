#pragma once
// Writing a track's MIDI real-time properties (velocity offset, transposition, duration scale and
// delay, kept in the edit state's values as "rtp.{track}.{property}") into the notes and
// controller events of its active playlist's MIDI clips, which resets the properties.
#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// A track's properties, each brought into range; a missing or non-finite value takes its default.
struct MidiRealTimeProperties {
  std::int64_t velocity = 0;   // -127..127 steps
  std::int64_t transpose = 0;  // -127..127 semitones
  double duration = 100.0;     // 1..1000 percent of the note length
  std::int64_t delay = 0;      // -10,000,000..10,000,000 ticks
};

MidiRealTimeProperties stored_midi_properties(const tssn::EditState& edit, std::uint64_t track);

// {"notes": notes rewritten over all targets}. A target that is missing or whose active playlist
// is out of range changes nothing and keeps its properties.
TrackOutcome track_write_midi_rtp_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
