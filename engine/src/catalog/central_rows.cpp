// The catalogue rows that the catalogue states itself, between the families' own lists.
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/clip/clip_attributes.hpp"
#include "tessaphon/engine/cmd/clip/clip_elastic.hpp"
#include "tessaphon/engine/cmd/clip/clip_gain_commands.hpp"
#include "tessaphon/engine/cmd/clip/clip_loop.hpp"
#include "tessaphon/engine/cmd/clip/clip_place.hpp"
#include "tessaphon/engine/cmd/clip/clip_sync.hpp"
#include "tessaphon/engine/cmd/clip_list/clip_list_commands.hpp"
#include "tessaphon/engine/cmd/edit/audio_as_midi.hpp"
#include "tessaphon/engine/cmd/health/audio_health.hpp"
#include "tessaphon/engine/cmd/instrument/instrument_commands.hpp"
#include "tessaphon/engine/cmd/instrument/sampler_commands.hpp"
#include "tessaphon/engine/cmd/mix/insert_commands.hpp"
#include "tessaphon/engine/cmd/strip_silence/strip_silence_commands.hpp"
#include "tessaphon/engine/cmd/tab/tab_stops.hpp"
#include "tessaphon/engine/cmd/track/group_bypass.hpp"
#include "tessaphon/engine/cmd/track/midi_rtp_writing.hpp"
#include "tessaphon/engine/cmd/track/track_derivation.hpp"
#include "tessaphon/engine/cmd/track/track_playlists.hpp"
#include "tessaphon/engine/cmd/track/track_presets.hpp"
#include "tessaphon/engine/cmd/track/track_settings.hpp"
#include "tessaphon/engine/cmd/track/trim_automation.hpp"
#include "tessaphon/engine/cmd/clap/aaf_commands.hpp"
#include "tessaphon/engine/cmd/clap/clap_commands.hpp"
#include "tessaphon/engine/cmd/vst3/vst3_commands.hpp"
#include "tessaphon/engine/cmd/video/video_commands.hpp"
#include "tessaphon/engine/cmd/view/zoom_toggle_commands.hpp"
#include "tessaphon/engine/cmd/zodivovori/zodivovori_process.hpp"

namespace tessaphon::engine {
namespace {

constexpr CommandFlags kNeither = CommandFlags::Neither;
constexpr CommandFlags kJournaled = CommandFlags::Journaled;
constexpr CommandFlags kJournaledUndoable = CommandFlags::JournaledUndoable;

// The handlers of these rows belong to their command families; a row whose family is not built
// yet refuses rather than pretending to run.
std::expected<Json, CommandError> not_built_yet(Engine&, const Json&) {
  return std::unexpected(CommandError::unsupported("this command is not built yet"));
}

constexpr CommandSpec central_row(std::optional<std::string_view> shortcut, std::string_view id,
                          std::string_view title, MenuPath menu, std::string_view params,
                          AvailabilityCheck check, CommandFlags flags,
                          CommandHandler run = not_built_yet) {
  return command_row(shortcut, id, title, menu, params, check, flags, run);
}

constexpr CommandSpec kAafImportRows[] = {
    central_row(std::nullopt, "file.preview_aaf", "Analyze AAF", {},
        "{path, media_dir, composition?} — read-only plan and source properties",
        always_available, kNeither, file_preview_aaf_command),
    central_row(std::nullopt, "file.import_aaf", "Session Data (AAF)...", {"File", "Import"},
        "{plan, media_dir, selected:[track indices], media?: copy, mapping?: absolute|relative, offset_samples?: 0} — new tracks, full source handles, undoable",
        require_idle_transport, kJournaledUndoable),
};

constexpr CommandSpec kClipRows[] = {
    central_row("Cmd+L", "clip.edit_lock", "Edit Lock/Unlock", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_edit_lock_command),
    central_row("Ctrl+Alt+L", "clip.time_lock", "Time Lock/Unlock", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_time_lock_command),
    central_row("Alt+Shift+B", "clip.send_to_back", "Send to Back", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_send_to_back_command),
    central_row("Alt+Shift+F", "clip.bring_to_front", "Bring to Front", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_bring_to_front_command),
    central_row("Cmd+Alt+0-5", "clip.rating", "Rating", {"Clip", "Rating"},
        "{clips?, rating: 0..5}",
        require_selection, kJournaledUndoable, clip_rating_command),
    central_row("Cmd+Alt+G", "clip.group", "Group", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_group_command),
    central_row("Cmd+Alt+U", "clip.ungroup", "Ungroup", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_ungroup_command),
    central_row(std::nullopt, "clip.ungroup_all", "Ungroup All", {"Clip"},
        "{}",
        always_available, kJournaledUndoable, clip_ungroup_all_command),
    central_row("Cmd+Alt+L", "clip.loop", "Loop...", {"Clip"},
        "{clips?, count?: n, length?: samples, fill?: bool}: count is the clip plus its loops; length is the whole looped clip, with the last loop cut short to fit; fill loops up to the next clip on the track, or else to the session end",
        require_selection, kJournaledUndoable, clip_loop_command),
    central_row("Cmd+Alt+Shift+R", "clip.rename", "Rename...", {"Clip"},
        "{clip?, name}",
        require_selection, kJournaledUndoable, clip_rename_command),
    central_row(std::nullopt, "clip.gain", "Clip Gain", {},
        "{clips?, db | delta_db}",
        require_selection, kJournaledUndoable, clip_gain_command),
    central_row("Ctrl+Shift+Up", "clip.gain_nudge_up", "Nudge Clip Gain Up", {},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_gain_nudge_up_command),
    central_row("Ctrl+Shift+Down", "clip.gain_nudge_down", "Nudge Clip Gain Down", {},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_gain_nudge_down_command),
    central_row(std::nullopt, "clip.gain_render", "Render", {"Clip", "Clip Gain"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_gain_render_command),
    central_row(std::nullopt, "clip.gain_bypass", "Bypass", {"Clip", "Clip Gain"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_gain_bypass_command),
    central_row("Cmd+,", "clip.identify_sync_point", "Identify Sync Point", {"Clip"},
        "{clip?, at?}",
        require_selection, kJournaledUndoable, clip_identify_sync_point_command),
    central_row(std::nullopt, "clip.remove_sync_point", "Remove Sync Point", {"Clip"},
        "{clips?}",
        require_sync_point, kJournaledUndoable, clip_remove_sync_point_command),
    central_row("Cmd+0", "clip.quantize_to_grid", "Quantize to Grid", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_quantize_to_grid_command),
    central_row(std::nullopt, "clip.color", "Clip Color", {},
        "{clips?, color: [r,g,b] | null}",
        require_selection, kJournaledUndoable, clip_color_command),
    central_row("Alt+5", "clip.elastic_properties", "Elastic Properties", {"Clip"},
        "{clips?, ratio?: 1.0} — on Dodoviv Ovidi tracks (polyphonic/rhythmic/monophonic/d-uviz) the stretch is rendered pitch-preserving; elsewhere it is varispeed",
        require_selection, kJournaledUndoable, clip_elastic_properties_command),
    central_row(std::nullopt, "clip.remove_warp", "Remove Warp", {"Clip"},
        "{clips?}",
        require_selection, kJournaledUndoable, clip_remove_warp_command),
    central_row(std::nullopt, "clip.place_source", "Place Audio File", {},
        "{source: id, track?: id|name (default: a new track), at?: position}",
        always_available, kJournaledUndoable, clip_place_source_command),
    central_row("Cmd+R", "clip.capture", "Capture...", {"Clip"},
        "{name?}",
        require_edit_selection, kJournaledUndoable, clip_capture_command),
};

constexpr CommandSpec kTabRows[] = {
    central_row(std::nullopt, "edit.tab", "Tab", {},
        "{back?: bool, extend?: bool (extend the selection)}",
        always_available, kJournaled, edit_tab_command),
};

constexpr CommandSpec kAudioHealthRows[] = {
    central_row(std::nullopt, "session.audio_health", "Session Audio Health", {},
        "{}; checks all audio clips, including inactive playlists; no filesystem or signal analysis",
        always_available, kNeither, session_audio_health_command),
};

constexpr CommandSpec kOfflineProcessingRows[] = {
    central_row(std::nullopt, "zodivovori.process", "ZodivOvori Process", {},
        "{process: <built-in plugin id (engine.plugins)> | normalize | reverse | invert | gain | duplicate | time_stretch | pitch_shift | varispeed | speed_ramp | signal_generator, params?: {..}, clips?, tracks?, start?, end?} — signal_generator fills start..end (default: the selection) with a new clip on each audio track in `tracks` (default: the selected tracks); speed_ramp takes change (0 slow down, 1 speed up), selection (0 fit to, 1 extend) and fades (1 on, 0 off)",
        require_selection, kJournaledUndoable, zodivovori_process_command),
};

constexpr CommandSpec kCopyAudioAsMidiRows[] = {
    central_row(std::nullopt, "edit.copy_audio_as_midi", "Audio as MIDI", {"Edit", "Copy Special"},
        "{track?, start?, end?} — monophonic pitch tracking of the selected audio",
        require_edit_selection, kJournaled, edit_copy_audio_as_midi_command),
};

constexpr CommandSpec kTrackMoreRows[] = {
    central_row(std::nullopt, "track.object", "Object / Bed", {},
        "{tracks?, object?: bool} — routes the tracks as immersive objects (true) or to the bed; toggles when `object` is omitted",
        require_selection, kJournaledUndoable, track_object_command),
    central_row(std::nullopt, "track.convert_aux_to_folder", "Convert Aux to Routing Folder", {"Track"},
        "{tracks?} — aux inputs become routing folders; tracks feeding their input bus become members",
        require_selection, kJournaledUndoable, track_convert_aux_to_folder_command),
    central_row(std::nullopt, "track.extract_midi", "Extract MIDI to New Track", {"Track"},
        "{tracks?} — copies the MIDI clips of each MIDI/instrument track to a new MIDI track",
        require_selection, kJournaledUndoable, track_extract_midi_command),
    central_row(std::nullopt, "track.save_preset", "Save Track Preset...", {"Track"},
        "{path, track?} — writes the track's type, width, mixer, inserts, sends and instrument as JSON",
        require_selection, kJournaled, track_save_preset_command),
    central_row(std::nullopt, "track.load_preset", "Load Track Preset", {},
        "{path, tracks?} — applies a saved track preset's mixer, inserts, sends and instrument",
        require_selection, kJournaledUndoable, track_load_preset_command),
    central_row("Shift+2", "track.bypass_inserts_ae", "Inserts A-E", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool}",
        require_selection, kJournaledUndoable, track_bypass_inserts_ae_command),
    central_row("Shift+3", "track.bypass_inserts_fj", "Inserts F-J", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool}",
        require_selection, kJournaledUndoable, track_bypass_inserts_fj_command),
    central_row("Shift+E", "track.bypass_eq", "EQ", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool} — EQ plug-ins only",
        require_selection, kJournaledUndoable, track_bypass_eq_command),
    central_row("Shift+C", "track.bypass_dynamics", "Dynamics", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool}",
        require_selection, kJournaledUndoable, track_bypass_dynamics_command),
    central_row("Shift+V", "track.bypass_reverb", "Reverb", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool}",
        require_selection, kJournaledUndoable, track_bypass_reverb_command),
    central_row("Shift+D", "track.bypass_delay", "Delay", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool}",
        require_selection, kJournaledUndoable, track_bypass_delay_command),
    central_row("Shift+W", "track.bypass_modulation", "Modulation", {"Track", "Bypass Inserts"},
        "{tracks?, bypass?: bool}",
        require_selection, kJournaledUndoable, track_bypass_modulation_command),
    central_row("Shift+4", "track.mute_sends_ae", "Sends A-E", {"Track", "Mute Sends"},
        "{tracks?, mute?: bool} (toggles when omitted)",
        require_selection, kJournaledUndoable, track_mute_sends_ae_command),
    central_row("Shift+5", "track.mute_sends_fj", "Sends F-J", {"Track", "Mute Sends"},
        "{tracks?, mute?: bool} (toggles when omitted)",
        require_selection, kJournaledUndoable, track_mute_sends_fj_command),
    central_row(std::nullopt, "track.write_midi_rtp", "Write MIDI Real-Time Properties", {"Track"},
        "{tracks?} — writes the track's real-time properties (velocity, transpose, duration, delay) into its notes and resets them",
        require_selection, kJournaledUndoable, track_write_midi_rtp_command),
    central_row(std::nullopt, "track.trim_automation_write", "Write Trim Automation", {},
        "{tracks?, start?, end?, db} — writes a relative volume trim (dB) over a range",
        require_selection, kJournaledUndoable, track_trim_automation_write_command),
    central_row(std::nullopt, "track.coalesce_trim", "Coalesce Trim Automation", {"Track"},
        "{tracks?} — adds trim automation into volume automation and removes the trim",
        require_selection, kJournaledUndoable, track_coalesce_trim_command),
    central_row(std::nullopt, "track.coalesce_vca", "Coalesce VCA Controller Automation", {"Track"},
        "{tracks?} — for selected VCA masters: folds VCA level/automation into every member's volume automation, then resets the VCA",
        require_tracks, kJournaledUndoable, track_coalesce_vca_command),
    central_row("Cmd+Shift+Right", "track.designate_target_playlist", "Designate as Target Playlist", {"Track"},
        "{tracks?, index?} — the active playlist (or `index`) becomes the target for Copy/Move Selection to",
        require_selection, kJournaledUndoable, track_designate_target_playlist_command),
    central_row("Shift+Right", "track.show_target_playlist", "Show Target Playlist", {"Track"},
        "{tracks?} — makes the target playlist the main playlist",
        require_selection, kJournaledUndoable, track_show_target_playlist_command),
    central_row("Ctrl+Alt+Shift+Left", "track.toggle_recent_playlist", "Toggle Recent Playlist", {"Track"},
        "{tracks?} — swaps to the previously shown playlist",
        require_selection, kJournaledUndoable, track_toggle_recent_playlist_command),
};

constexpr CommandSpec kClipListClearRows[] = {
    central_row("Cmd+Shift+B", "clip.clear", "Clear Clips", {},
        "{clips?: [id], sources?: [id], with_clips?: bool} — removes clips and audio files from the session (files stay on disk); default: the Clip List selection. A file still used on the timeline needs `with_clips: true`, which removes those clips too",
        require_clip_list_selection, kJournaledUndoable, clip_clear_command),
};

constexpr CommandSpec kClipListRenameRows[] = {
    central_row(std::nullopt, "clip.auto_rename", "Auto Rename...", {},
        "{clips?: [id], name?, number?: 0..999999999, zeros?: 0..9, suffix?}: sets the names that editing gives the clips it separates from these clips (default: the Clip List's selected clips): the piece after each cut is named `name`, then `zeros` zeros, then a number counting up from `number` (default 1), then `suffix`, in one number sequence for all of them. Without a name, the clips keep their names when they are separated",
        require_clip_list_clip, kJournaledUndoable, clip_auto_rename_command),
};

constexpr CommandSpec kClapListingRows[] = {
    central_row(std::nullopt, "engine.clap_plugins", "List CLAP Plugins", {},
        "{rescan?: bool} → [{id: \"clap:…\", plugin_id, name, vendor, version, description, features, category, is_instrument, path}]",
        always_available, kNeither, clap_plugins_command),
};

constexpr CommandSpec kVst3ListingRows[] = {
    central_row(std::nullopt, "engine.vst3_plugins", "List VST3 Plugins", {},
        "{rescan?: bool} → [{id: \"vst3:<class id hex>\", class_id, name, vendor, version, sdk_version, sub_categories, category, is_instrument, path}]",
        always_available, kNeither, vst3_plugins_command),
};

constexpr CommandSpec kPluginStateRows[] = {
    central_row(std::nullopt, "mix.insert_state", "Store Plugin State", {},
        "{track, slot: 0..9 | \"a\"..\"j\" | \"instrument\", state: base64 | null} → {bytes}. Not undoable and not journaled (states can be large).",
        require_tracks, kNeither, mix_insert_state_command),
};

constexpr CommandSpec kInstrumentRows[] = {
    central_row(std::nullopt, "mix.instrument", "Set Instrument", {},
        "{track?, plugin: id, params?: {id: value}} — an instrument track's instrument: built-in, `clap:`, `vst3:` or `au:` id; `params` sets built-in parameters (clamped into range; unknown ids and other fields are errors)",
        require_selection, kJournaledUndoable, mix_instrument_command),
    central_row(std::nullopt, "mix.instrument_param", "Set Instrument Parameter", {},
        "{track?, param, value}: one parameter of an instrument track's built-in instrument (clamped into range)",
        require_selection, kJournaledUndoable, mix_instrument_param_command),
};

constexpr CommandSpec kSamplerRows[] = {
    central_row(std::nullopt, "mix.sampler_load", "Load Sampler Sample", {},
        "{track?, path, params?: {root_note, key_low, key_high, attack, loop_mode, …}}: an instrument track plays the file through the built-in Sampler (made its instrument if it is not already) → {track, source, name, frames, channels, sample_rate}",
        require_selection, kJournaledUndoable, sampler_load),
    central_row(std::nullopt, "mix.sampler_clear", "Clear Sampler Sample", {},
        "{track?}: the track's Sampler stops playing its sample",
        require_selection, kJournaledUndoable, sampler_clear),
};

constexpr CommandSpec kVideoRows[] = {
    central_row(std::nullopt, "video.online", "Video Track Online", {"Options"},
        "{value?: bool} (toggles when omitted) — when offline the Video window and the Video track stop decoding pictures",
        always_available, kJournaled, video_online_command),
    central_row(std::nullopt, "video.offset", "Set Video Start", {},
        "{track?: video track (default: the first), at: position} — moves the track's video clips so the picture starts at `at` (e.g. '01:00:00:00')",
        always_available, kJournaledUndoable, video_offset_command),
    central_row(std::nullopt, "video.list", "Movies", {},
        "{} — lists session movies with media details, clip counts, `file_found`, and any recorded `offline` reason. The top-level `online` flag reports the Video Track Online setting.",
        always_available, kNeither, video_list_command),
};

constexpr CommandSpec kZoomToggleRows[] = {
    central_row(std::nullopt, "view.zoom_toggle", "Zoom Toggle", {},
        "{width_px?: 1200, height_px?: 600}",
        always_available, kJournaled, zoom_toggle_command),
    central_row("Alt+Shift+E", "view.zoom_toggle_cancel", "Cancel Zoom Toggle", {},
        "{}",
        always_available, kJournaled, zoom_toggle_cancel_command),
};

constexpr CommandSpec kStripSilencePreviewRows[] = {
    central_row(std::nullopt, "edit.strip_silence_preview", "Strip Silence Rectangles", {},
        "{threshold_db?: -48, min_length_ms?: 50, pad_before_ms?: 5, pad_after_ms?: 20, tracks?, start?, end?} (the ranges edit.strip_silence finds with the same settings, padded, on each track: what Strip keeps and the Strip Silence window draws as rectangles; changes nothing)",
        require_edit_selection, kNeither, edit_strip_silence_preview_command),
};

}  // namespace

std::span<const CommandSpec> aaf_import_rows() { return kAafImportRows; }
std::span<const CommandSpec> clip_rows() { return kClipRows; }
std::span<const CommandSpec> tab_rows() { return kTabRows; }
std::span<const CommandSpec> audio_health_rows() { return kAudioHealthRows; }
std::span<const CommandSpec> offline_processing_rows() { return kOfflineProcessingRows; }
std::span<const CommandSpec> copy_audio_as_midi_rows() { return kCopyAudioAsMidiRows; }
std::span<const CommandSpec> track_more_rows() { return kTrackMoreRows; }
std::span<const CommandSpec> clip_list_clear_rows() { return kClipListClearRows; }
std::span<const CommandSpec> clip_list_rename_rows() { return kClipListRenameRows; }
std::span<const CommandSpec> clap_listing_rows() { return kClapListingRows; }
std::span<const CommandSpec> vst3_listing_rows() { return kVst3ListingRows; }
std::span<const CommandSpec> plugin_state_rows() { return kPluginStateRows; }
std::span<const CommandSpec> instrument_rows() { return kInstrumentRows; }
std::span<const CommandSpec> sampler_rows() { return kSamplerRows; }
std::span<const CommandSpec> video_rows() { return kVideoRows; }
std::span<const CommandSpec> zoom_toggle_rows() { return kZoomToggleRows; }
std::span<const CommandSpec> strip_silence_preview_rows() { return kStripSilencePreviewRows; }

}  // namespace tessaphon::engine
