// The MIDI note family's catalogue rows, in their fixed order.
#include "tessaphon/engine/cmd/midi/midi_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/midi/midi_note_commands.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

namespace {

constexpr CommandFlags kMidiUndoable = CommandFlags::JournaledUndoable;

constexpr CommandSpec kMidiRows[] = {
    command_row(std::nullopt, "midi.notes", "List MIDI Notes", {}, "{clip}", always_available,
                CommandFlags::Neither, midi_notes_command),
    command_row(std::nullopt, "midi.new_clip", "New MIDI Clip", {"Clip"},
                "{track, start?, end?|length?} (default: the edit selection, or 1 bar)", require_tracks,
                kMidiUndoable, midi_new_clip_command),
    command_row(std::nullopt, "midi.note_add", "Add Note", {},
                "{clip, pitch, start_ticks, length_ticks?: 480, velocity?: 100, channel?: 0}", always_available,
                kMidiUndoable, midi_note_add_command),
    command_row(std::nullopt, "midi.note_edit", "Edit Note", {},
                "{clip, index, pitch?, start_ticks?, length_ticks?, velocity?}", always_available, kMidiUndoable,
                midi_note_edit_command),
    command_row(std::nullopt, "midi.note_delete", "Delete Notes", {}, "{clip, indices: [n]}", always_available,
                kMidiUndoable, midi_note_delete_command),
    command_row(std::nullopt, "midi.notes_move", "Move Notes", {},
                "{clip, indices: [n], ticks?: 0, semitones?: 0}", always_available, kMidiUndoable,
                midi_notes_move_command),
};

}  // namespace

std::span<const CommandSpec> midi_command_list() { return kMidiRows; }

}  // namespace tessaphon::engine
