#pragma once
// The notes of one MIDI clip, addressed by their index in the clip's note list: listed, added,
// edited, deleted and moved; and new empty MIDI clips on MIDI and instrument tracks.
#include "tessaphon/engine/cmd/midi/midi_commands.hpp"

namespace tessaphon::engine {

MidiOutcome midi_notes_command(Engine& engine, const Json& params);
MidiOutcome midi_new_clip_command(Engine& engine, const Json& params);
MidiOutcome midi_note_add_command(Engine& engine, const Json& params);
MidiOutcome midi_note_edit_command(Engine& engine, const Json& params);
MidiOutcome midi_note_delete_command(Engine& engine, const Json& params);
MidiOutcome midi_notes_move_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
