// The second event family's catalogue rows, in their fixed order.
#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/event_more/beat_analysis.hpp"
#include "tessaphon/engine/cmd/event_more/chord_extraction.hpp"
#include "tessaphon/engine/cmd/event_more/input_quantize.hpp"
#include "tessaphon/engine/cmd/event_more/midi_properties.hpp"
#include "tessaphon/engine/cmd/event_more/note_split.hpp"
#include "tessaphon/engine/cmd/event_more/retrospective_record.hpp"
#include "tessaphon/engine/cmd/event_more/song_start.hpp"
#include "tessaphon/engine/cmd/event_more/step_input.hpp"
#include "tessaphon/engine/cmd/event_more/stored_performances.hpp"
#include "tessaphon/engine/cmd/event_more/tempo_shapes.hpp"
#include "tessaphon/engine/cmd/event_more/time_ops.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

namespace {

constexpr CommandFlags kMoreUndoable = CommandFlags::JournaledUndoable;
constexpr CommandFlags kMoreJournaled = CommandFlags::Journaled;
constexpr CommandFlags kMoreNeither = CommandFlags::Neither;
constexpr MenuPath kMoreTime{"Event", "Time Operations"};
constexpr MenuPath kMoreTempo{"Event", "Tempo Operations"};
constexpr MenuPath kMoreMidi{"Event", "MIDI Operations"};
constexpr MenuPath kMoreEvent{"Event"};

constexpr CommandSpec kEventMoreRows[] = {
    command_row(std::nullopt, "event.time_ops_window", "Time Operations Window", kMoreTime,
                "{} \u2014 tempo/meter map, song start and selection for the Time Operations window",
                always_available, kMoreNeither, event_time_ops_window_command),
    command_row(std::nullopt, "event.tempo_ops_window", "Tempo Operations Window", kMoreTempo, "{}",
                always_available, kMoreNeither, event_time_ops_window_command),
    command_row(std::nullopt, "event.midi_ops_window", "MIDI Operations Window", kMoreMidi,
                "{} \u2014 input quantize and stored performances", always_available, kMoreNeither,
                event_midi_ops_window_command),
    command_row(std::nullopt, "event.move_song_start", "Move Song Start...", kMoreTime,
                "{to: position} \u2014 moves the song start; tick-based clips and later tempo/meter events move with it",
                always_available, kMoreUndoable, event_move_song_start_command),
    command_row(std::nullopt, "event.tempo_linear", "Linear...", kMoreTempo,
                "{start?, end?, start_bpm?, end_bpm, resolution?: '1/8'|ticks}", always_available, kMoreUndoable,
                event_tempo_linear_command),
    command_row(std::nullopt, "event.tempo_parabolic", "Parabolic...", kMoreTempo,
                "{start?, end?, start_bpm?, end_bpm, curvature?: -1..1 (0.5), resolution?}", always_available,
                kMoreUndoable, event_tempo_parabolic_command),
    command_row(std::nullopt, "event.tempo_s_curve", "S-Curve...", kMoreTempo,
                "{start?, end?, start_bpm?, end_bpm, resolution?}", always_available, kMoreUndoable,
                event_tempo_s_curve_command),
    command_row(std::nullopt, "event.tempo_stretch", "Stretch...", kMoreTempo,
                "{start?, end?, factor? | length?: new length} \u2014 scales the tempo inside the selection so it lasts `factor` times as long",
                always_available, kMoreUndoable, event_tempo_stretch_command),
    command_row(std::nullopt, "event.select_split_notes", "Select/Split Notes...", kMoreMidi,
                "{clips?, pitch_from?: 0, pitch_to?: 127, action?: select|split} \u2014 split moves the matching notes to a new MIDI track",
                require_selection, kMoreUndoable, event_select_split_notes_command),
    command_row(std::nullopt, "event.input_quantize", "Input Quantize...", kMoreMidi,
                "{enabled?: bool, grid?: '1/16'|ticks, strength?: 0..100, swing?: 0..100}", always_available,
                kMoreJournaled, event_input_quantize_command),
    command_row(std::nullopt, "event.step_input", "Step Input...", kMoreMidi,
                "{track?, pitch?: 60 | pitches?: [..], duration?: '1/8'|ticks, velocity?: 100, rest?: bool, advance?: true}",
                require_tracks, kMoreUndoable, event_step_input_command),
    command_row(std::nullopt, "event.restore_performance", "Restore Performance...", kMoreMidi,
                "{clips?} \u2014 returns MIDI clips to their stored original performance", require_selection,
                kMoreUndoable, event_restore_performance_command),
    command_row(std::nullopt, "event.flatten_performance", "Flatten Performance...", kMoreMidi,
                "{clips?} \u2014 makes the current notes the performance that Restore returns to", require_selection,
                kMoreUndoable, event_flatten_performance_command),
    command_row(std::nullopt, "event.midi_track_offsets", "MIDI Track Offsets", kMoreEvent,
                "{track?, offset?: samples|{seconds}} \u2014 sets (or lists) per-track MIDI playback offsets",
                always_available, kMoreJournaled, event_midi_track_offsets_command),
    command_row(std::nullopt, "event.midi_rtp", "MIDI Real-Time Properties", kMoreEvent,
                "{tracks?, velocity?: \u00b1127, transpose?: \u00b1127, duration?: % (100), delay?: ticks, clear?: bool}",
                always_available, kMoreJournaled, event_midi_rtp_command),
    command_row(std::nullopt, "event.extract_chords", "Extract Chords from Selection", kMoreEvent,
                "{tracks?, start?, end?} \u2014 names the chord in each bar and adds it as a marker on Markers 2",
                require_edit_selection, kMoreUndoable, event_extract_chords_command),
    command_row(std::nullopt, "event.rove_dedovozod", "Beat Analysis", kMoreEvent,
                "{tracks?, start?, end?, sensitivity?: 0.5, separate?: false, set_tempo?: false}",
                require_edit_selection, kMoreUndoable, event_beat_analysis_command),
    command_row("Cmd+I", "event.identify_beat", "Identify Beat...", kMoreEvent,
                "{start?, end?, bars?: 1, beats?: 0} \u2014 sets the tempo so the selection lasts that many bars",
                require_edit_selection, kMoreUndoable, event_identify_beat_command),
    command_row(std::nullopt, "event.retrospective_record", "Retrospective Record", kMoreEvent,
                "{track?, notes?: [{pitch, start?: position | start_ticks?, length_ticks?: 240, velocity?: 100}]} \u2014 turns captured MIDI into a clip (input quantize applies)",
                always_available, kMoreUndoable, event_retrospective_record_command),
};

}  // namespace

std::span<const CommandSpec> event_more_command_list() { return kEventMoreRows; }

}  // namespace tessaphon::engine
