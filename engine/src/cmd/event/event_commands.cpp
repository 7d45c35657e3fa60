// The event family's catalogue rows, in their fixed order.
#include "tessaphon/engine/cmd/event/event_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/event/marker_commands.hpp"
#include "tessaphon/engine/cmd/event/midi_event_commands.hpp"
#include "tessaphon/engine/cmd/event/time_commands.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

namespace {

constexpr CommandFlags kEventUndoable = CommandFlags::JournaledUndoable;
constexpr CommandFlags kEventJournaled = CommandFlags::Journaled;
constexpr MenuPath kTimeOperations{"Event", "Time Operations"};
constexpr MenuPath kTempoOperations{"Event", "Tempo Operations"};
constexpr MenuPath kMidiOperations{"Event", "MIDI Operations"};

constexpr CommandSpec kEventRows[] = {
    command_row(std::nullopt, "event.tempo", "Tempo Change", {}, "{bpm, at?: position (default session start)}",
                always_available, kEventUndoable, event_tempo_command),
    command_row(std::nullopt, "event.tempo_remove", "Remove Tempo Change", {}, "{at}", always_available,
                kEventUndoable, event_tempo_remove_command),
    command_row(std::nullopt, "event.meter", "Change Meter...", kTimeOperations,
                "{numerator, denominator, at?: position}", always_available, kEventUndoable, event_meter_command),
    command_row(std::nullopt, "event.tempo_scale", "Scale...", kTempoOperations, "{factor}", always_available,
                kEventUndoable, event_tempo_scale_command),
    command_row(std::nullopt, "event.tempo_constant", "Constant...", kTempoOperations, "{bpm, start?, end?}",
                always_available, kEventUndoable, event_tempo_constant_command),
    command_row(std::nullopt, "event.insert_time", "Insert Time...", kTimeOperations, "{start?, length | end}",
                require_tracks, kEventUndoable, event_insert_time_command),
    command_row(std::nullopt, "event.cut_time", "Cut Time...", kTimeOperations, "{start?, end?}", require_tracks,
                kEventUndoable, event_cut_time_command),
    command_row("Alt+0", "event.quantize", "Quantize...", kMidiOperations,
                "{grid?: 1/16 | ticks, strength?: 100, swing?: 0, clips?}", require_selection, kEventUndoable,
                event_quantize_command),
    command_row("Alt+T", "event.transpose", "Transpose...", kMidiOperations, "{semitones, clips?}",
                require_selection, kEventUndoable, event_transpose_command),
    command_row(std::nullopt, "event.change_velocity", "Change Velocity...", kMidiOperations,
                "{set?|add?|scale?|min?,max?, clips?}", require_selection, kEventUndoable,
                event_change_velocity_command),
    command_row("Alt+P", "event.change_duration", "Change Duration...", kMidiOperations,
                "{set?|add?|scale?|legato?: gap, clips?}", require_selection, kEventUndoable,
                event_change_duration_command),
    command_row(std::nullopt, "event.remove_duplicate_notes", "Remove Duplicate Notes", {"Event"}, "{clips?}",
                require_selection, kEventUndoable, event_remove_duplicate_notes_command),
    command_row(std::nullopt, "event.add_key_change", "Add Key Change...", {"Event"}, "{key: 'C major', at?}",
                always_available, kEventUndoable, event_add_key_change_command),
    command_row(std::nullopt, "event.renumber_bars", "Renumber Bars...", {"Event"}, "{}", always_available,
                kEventUndoable, event_renumber_bars_command),
    command_row("Cmd+Shift+.", "event.all_notes_off", "All MIDI Notes Off", {"Event"}, "{}", always_available,
                kEventUndoable, event_all_notes_off_command),
    command_row(std::nullopt, "event.midi_note", "Add MIDI Note", {},
                "{clip, pitch, start_ticks, length_ticks, velocity?: 100}", require_selection, kEventUndoable,
                event_midi_note_command),
    command_row("Enter", "markers.add", "New Memory Location", {},
                "{name?, at?, start?, end?, kind?: marker|selection|none, ruler?: 1..5}", always_available,
                kEventUndoable, markers_add_command),
    command_row(std::nullopt, "markers.delete", "Delete Memory Location", {}, "{number | id}", always_available,
                kEventUndoable, markers_delete_command),
    command_row(std::nullopt, "markers.edit", "Edit Memory Location", {},
                "{number | id, name?, comments?, at?, color?: [r,g,b] | null}", always_available, kEventUndoable,
                markers_edit_command),
    command_row("Period + n + Period", "markers.recall", "Recall Memory Location", {}, "{number}",
                always_available, kEventJournaled, markers_recall_command),
    command_row(std::nullopt, "markers.next", "Go to Next Marker", {}, "{}", always_available, kEventJournaled,
                markers_next_command),
    command_row(std::nullopt, "markers.previous", "Go to Previous Marker", {}, "{}", always_available,
                kEventJournaled, markers_previous_command),
};

}  // namespace

std::span<const CommandSpec> event_command_list() { return kEventRows; }

}  // namespace tessaphon::engine
