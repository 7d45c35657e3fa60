#pragma once
// Operations on a track's `MidiTracker`: live input routed to the instrument on channel 1, live
// notes released when the track stops listening or its input changes, default controllers
// restored and live controllers sent again.
#include <bitset>
#include <cstdint>
#include <span>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/mix/midi_input.hpp"
#include "tessaphon/mix/midi_state.hpp"

namespace tessaphon::mix {

// Feeds one cycle of live events to the instrument: notes, sustain and all-notes-off handled
// here, other channel messages passed on and the controller-type ones remembered. Events of other
// ports or channels than `filter` selects are dropped.
void route_live_midi(MidiTracker& tracker, const MidiInputFilter& filter, dsp::PluginInstance& instrument,
                     std::span<const LiveMidiEvent> events, std::span<const MidiInputPort> ports, std::uint64_t frames);

// Forgets what came from the ports in `changed_ports` (bit min(port, 63)) and what the track's
// input selection no longer accepts, ending those notes; true when anything was forgotten, so
// that the controllers are due to be restored and sent again.
bool apply_midi_input_changes(MidiTracker& tracker, const MidiInputFilter& filter, std::uint64_t changed_ports,
                              std::span<const MidiInputPort> ports, dsp::PluginInstance& instrument);

// Ends every live note (the track stopped listening) and gives the live activity flag, clearing it.
bool release_live_notes(MidiTracker& tracker, dsp::PluginInstance& instrument);

// Restores channel volume and pan where a live player changed them and neither live input nor the
// clips (`clip_controllers`) set them now.
void reset_controllers(MidiTracker& tracker, const std::bitset<128>& clip_controllers, dsp::PluginInstance& instrument);

// Sends the remembered live controllers again, oldest first, at offset 0 on channel 1.
void resend_chased_controllers(const MidiTracker& tracker, dsp::PluginInstance& instrument);

// Sends the clip note-offs that waited for the live player, once the player let go.
void flush_pending_note_offs(MidiTracker& tracker, dsp::PluginInstance& instrument);

// Whether a live source holds or sustains the note.
bool note_held_by_live_input(const MidiTracker& tracker, std::uint8_t note);

// Queues a clip note-off at `offset` while the live player holds the note; false when the queue is full.
bool queue_clip_note_off(MidiTracker& tracker, std::uint64_t offset, std::uint8_t note);

// A fresh tracker for a transport start, stop or locate that keeps the controllers due to be
// restored, widened by any live channel volume or pan still remembered.
void restart_midi_tracker(MidiTracker& tracker);

// Source bookkeeping.
LiveSource* find_live_source(MidiTracker& tracker, std::uint8_t port, std::uint8_t channel);
LiveSource& add_live_source(MidiTracker& tracker, std::uint8_t port, std::uint8_t channel);
LiveSource* first_merged_source(MidiTracker& tracker);
bool source_matches_selector(const LiveSource& source, const MidiInputFilter& filter,
                             std::span<const MidiInputPort> ports);

}  // namespace tessaphon::mix
