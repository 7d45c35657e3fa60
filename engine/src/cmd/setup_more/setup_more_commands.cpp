// The Options and Setup family's catalogue rows, in their fixed order, and its on/off options.
#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/setup_more/dpe_tracks.hpp"
#include "tessaphon/engine/cmd/setup_more/session_data_import.hpp"
#include "tessaphon/engine/cmd/setup_more/setup_io.hpp"
#include "tessaphon/engine/cmd/setup_more/setup_midi.hpp"
#include "tessaphon/engine/cmd/setup_more/setup_position.hpp"
#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

namespace {

// Each option keeps its state under its own key of the edit state's flags; two keys spell the
// option out in full rather than repeating the command's name.
SetupOutcome destructive_punch_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.destructive_punch");
}
SetupOutcome transport_online_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.transport_online");
}
SetupOutcome dynamic_transport_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.dynamic_transport");
}
SetupOutcome marker_target_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.marker_target_follows_first_selected_track");
}
SetupOutcome midi_thru_option(Engine& e, const Json& p) { return set_view_flag(e, p, "options.midi_thru"); }
SetupOutcome auto_spot_option(Engine& e, const Json& p) { return set_view_flag(e, p, "options.auto_spot_clips"); }
SetupOutcome keyboard_lock_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.edit_tool_mode_keyboard_lock");
}
SetupOutcome calibration_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.calibration_mode");
}
SetupOutcome midi_live_option(Engine& e, const Json& p) { return set_view_flag(e, p, "options.midi_live_mode"); }
SetupOutcome low_latency_option(Engine& e, const Json& p) {
  return set_view_flag(e, p, "options.low_latency_monitoring");
}

// The two engine-request rows share one routine told which row ran; so do the two offsets,
// told their key.
SetupOutcome hardware_request(Engine& e, const Json& p) { return setup_engine_request_command(e, p, "setup.hardware"); }
SetupOutcome playback_engine_request(Engine& e, const Json& p) {
  return setup_engine_request_command(e, p, "setup.playback_engine");
}
SetupOutcome external_timecode_offset(Engine& e, const Json& p) {
  return setup_sample_offset_command(e, p, "sync.external_offset");
}
SetupOutcome video_sync_offset(Engine& e, const Json& p) { return setup_sample_offset_command(e, p, "video.sync_offset"); }

constexpr CommandFlags kSetupJournaled = CommandFlags::Journaled;
constexpr CommandFlags kSetupUndoable = CommandFlags::JournaledUndoable;
constexpr MenuPath kOptionsMenu{"Options"};
constexpr MenuPath kSetupMenu{"Setup"};
constexpr MenuPath kSetupMidiMenu{"Setup", "MIDI"};
constexpr std::string_view kSetupToggleUsage = "{value?: bool} (toggles when omitted)";

constexpr CommandSpec kSetupMoreRows[] = {
    command_row(std::nullopt, "options.destructive_punch", "DestructivePunch", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, destructive_punch_option),
    command_row(std::nullopt, "options.transport_online", "Transport Online", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, transport_online_option),
    command_row(std::nullopt, "options.dynamic_transport", "Dynamic Transport", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, dynamic_transport_option),
    command_row(std::nullopt, "options.marker_target_follows_selection",
                "Marker Target Follows First Selected Track", kOptionsMenu, kSetupToggleUsage, always_available,
                kSetupJournaled, marker_target_option),
    command_row(std::nullopt, "options.midi_thru", "MIDI Thru", kOptionsMenu, kSetupToggleUsage, always_available,
                kSetupJournaled, midi_thru_option),
    command_row(std::nullopt, "options.auto_spot_clips", "Auto-Spot Clips", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, auto_spot_option),
    command_row(std::nullopt, "options.keyboard_lock", "Edit/Tool Mode Keyboard Lock", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, keyboard_lock_option),
    command_row(std::nullopt, "options.calibration_mode", "Calibration Mode", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, calibration_option),
    command_row(std::nullopt, "options.midi_live_mode", "MIDI Live Mode", kOptionsMenu, kSetupToggleUsage,
                always_available, kSetupJournaled, midi_live_option),
    command_row(std::nullopt, "options.low_latency_monitoring", "Low Latency Monitoring", kOptionsMenu,
                kSetupToggleUsage, always_available, kSetupJournaled, low_latency_option),
    command_row(std::nullopt, "options.prepare_dpe_tracks", "Prepare DPE Tracks", kOptionsMenu,
                "{tracks?} \u2014 consolidates each record-armed (or given) audio track into one continuous clip for destructive punch",
                always_available, kSetupUndoable, prepare_dpe_tracks_command),
    command_row(std::nullopt, "setup.hardware", "Hardware...", kSetupMenu,
                "{device?: output name, buffer_size?: 16..=8192 or null} \u2014 output device and buffer. Applied only in the desktop app (Playback Engine window / ui.audio_device), which returns the open device. Headless stores the request and returns applied: false; buffer_size is null when unset. Any integer in range, not rounded to the window's power-of-two sizes. Sample rate is the session's",
                always_available, kSetupJournaled, hardware_request),
    command_row(std::nullopt, "setup.playback_engine", "Playback Engine...", kSetupMenu,
                "{device?: output name, buffer_size?: 16..=8192 or null, delay_compensation?: bool} \u2014 device and buffer as setup.hardware (applied only in the desktop app, or via ui.audio_device); delay_compensation is applied here too. Headless returns applied: false and does not invent a buffer",
                always_available, kSetupJournaled, playback_engine_request),
    command_row(std::nullopt, "setup.disk_allocation", "Disk Allocation...", kSetupMenu,
                "{path?, track?} \u2014 the record folder for the session, or for one track", always_available,
                kSetupJournaled, setup_disk_allocation_command),
    command_row(std::nullopt, "setup.peripherals", "Peripherals...", kSetupMenu,
                "{settings?: {name: number|bool|string}} \u2014 control surface / sync device settings",
                always_available, kSetupJournaled, setup_peripherals_command),
    command_row(std::nullopt, "setup.io", "I/O...", kSetupMenu,
                "{action?: list|create_bus|rename_bus|delete_bus|create_output|rename_output|delete_output, name?, new_name?, format?: stereo, first_channel?: 0}",
                always_available, kSetupUndoable, setup_io_command),
    command_row(std::nullopt, "setup.current_timecode", "Current Timecode Position...", kSetupMenu,
                "{timecode: 'HH:MM:SS:FF'} \u2014 sets the session start so the insertion point reads this timecode",
                always_available, kSetupUndoable, setup_current_timecode_command),
    command_row(std::nullopt, "setup.current_feet_frames", "Current Feet+Frames Position...", kSetupMenu,
                "{feet_frames: 'F+FF'} \u2014 the feet+frames reading at the insertion point", always_available,
                kSetupJournaled, setup_current_feet_frames_command),
    command_row(std::nullopt, "setup.external_timecode_offset", "External Timecode Offset...", kSetupMenu,
                "{frames?: \u00b1, samples?: \u00b1} \u2014 offset applied to incoming timecode", always_available,
                kSetupJournaled, external_timecode_offset),
    command_row(std::nullopt, "setup.video_sync_offset", "Video Sync Offset...", kSetupMenu,
                "{frames?: \u00b1, samples?: \u00b1} \u2014 offset between audio and video playback", always_available,
                kSetupJournaled, video_sync_offset),
    command_row(std::nullopt, "setup.click_countoff", "Click/Countoff...", kSetupMenu,
                "{volume_db?: -60..12, accent_note?: 0..127, normal_note?: 0..127, accent_velocity?, normal_velocity?, countoff?: bool, countoff_bars?: 1..16, only_during_record?: bool}",
                always_available, kSetupJournaled, setup_click_countoff_command),
    command_row(std::nullopt, "setup.keyboard_shortcuts", "Keyboard Shortcuts...", kSetupMenu,
                "{filter?} \u2014 every command shortcut", always_available, CommandFlags::Neither,
                setup_keyboard_shortcuts_command),
    command_row(std::nullopt, "setup.midi_studio", "MIDI Studio...", kSetupMidiMenu,
                "{devices?: [names]} \u2014 the MIDI devices in the studio", always_available, kSetupJournaled,
                setup_midi_studio_command),
    command_row(std::nullopt, "setup.midi_beat_clock", "MIDI Beat Clock...", kSetupMidiMenu,
                "{enabled?: bool, offset?: samples, destination?: name}", always_available, kSetupJournaled,
                setup_midi_beat_clock_command),
    command_row(std::nullopt, "setup.midi_input_filter", "MIDI Input Filter...", kSetupMidiMenu,
                "{filter?: [notes|pitch_bend|mono_aftertouch|poly_aftertouch|program|cc|sysex|realtime], allow?: [...]} \u2014 filtered kinds are not recorded",
                always_available, kSetupJournaled, setup_midi_input_filter_command),
    command_row(std::nullopt, "setup.midi_input_devices", "MIDI Input Devices...", kSetupMidiMenu,
                "{enable?: [names], disable?: [names]}", always_available, kSetupJournaled,
                setup_midi_input_devices_command),
    command_row(std::nullopt, "setup.transcription_settings", "Transcription Settings...", kSetupMenu,
                "{enabled?: bool, language?: 'en'}", always_available, kSetupJournaled, setup_transcription_settings_command),
    command_row("Alt+Shift+I", "file.import_session_data", "Session Data...", {"File", "Import"},
                "{path, tracks?: [names]} \u2014 imports tracks (clips, playlists, mixer, automation, audio) from another session",
                always_available, kSetupUndoable, import_session_data_command),
};

}  // namespace

std::span<const CommandSpec> setup_more_command_list() { return kSetupMoreRows; }

}  // namespace tessaphon::engine
