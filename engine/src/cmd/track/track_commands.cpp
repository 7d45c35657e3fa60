// The track family's catalogue rows, in their fixed order, and what its handlers share.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/track/track_appearance.hpp"
#include "tessaphon/engine/cmd/track/track_creation.hpp"
#include "tessaphon/engine/cmd/track/track_deletion.hpp"
#include "tessaphon/engine/cmd/track/track_duplication.hpp"
#include "tessaphon/engine/cmd/track/group_bypass.hpp"
#include "tessaphon/engine/cmd/track/track_flags.hpp"
#include "tessaphon/engine/cmd/track/track_folders.hpp"
#include "tessaphon/engine/cmd/track/track_groups.hpp"
#include "tessaphon/engine/cmd/track/track_playlists.hpp"
#include "tessaphon/engine/cmd/track/track_routing.hpp"
#include "tessaphon/engine/cmd/track/track_settings.hpp"
#include "tessaphon/engine/cmd/track/track_split.hpp"
#include "tessaphon/engine/cmd/track/trim_automation.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

CommandError track_error(std::string_view command, std::string sentence) {
  return CommandError::bad_parameters(std::string(command), std::move(sentence));
}

std::expected<std::uint64_t, CommandError> required_track_arg(const Engine& engine, std::string_view command,
                                                              const Json& params, std::string_view key) {
  auto track = resolve_track_arg(engine, command, params, key);
  if (!track) return std::unexpected(std::move(track.error()));
  if (!*track) return std::unexpected(track_error(command, "`" + std::string(key) + "` required"));
  return **track;
}

std::optional<std::size_t> track_position(const tssn::TrackList& tracks, std::uint64_t id) {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].id == id) return i;
  }
  return std::nullopt;
}

namespace {

constexpr CommandFlags kTrackUndoable = CommandFlags::JournaledUndoable;
constexpr CommandFlags kTrackJournaled = CommandFlags::Journaled;

constexpr CommandSpec kTrackRows[] = {
    command_row("Cmd+Shift+N", "track.new", "New...", {"Track"},
                "{count?: 1, format?: mono|stereo|5.1\u2026, kind?: audio|aux|master|midi|instrument|vca|folder, name?, timebase?: samples|ticks, instrument?: plugin id, rows?: [objects with the same fields] (1\u2013128 tracks total)}",
                always_available, kTrackUndoable, track_new_command),
    command_row("Cmd+G", "track.group", "Group...", {"Track"}, "{name?, tracks?, edit?: true, mix?: true}",
                require_selection, kTrackUndoable, track_group_command),
    command_row(std::nullopt, "track.ungroup", "Delete Group", {}, "{group: id|name}", always_available,
                kTrackUndoable, track_ungroup_command),
    command_row(std::nullopt, "track.group_toggle", "Toggle Group Active", {}, "{group: id|name}",
                always_available, kTrackUndoable, track_group_toggle_command),
    command_row(std::nullopt, "track.group_modify", "Modify Group", {},
                "{group: id|name, name?, tracks?, edit?, mix?}", always_available, kTrackUndoable,
                track_group_modify_command),
    command_row("Alt+Shift+D", "track.duplicate", "Duplicate...", {"Track"},
                "{tracks?, playlists?: true, automation?: true, inserts?: true, sends?: true}",
                require_selection, kTrackUndoable, track_duplicate_command),
    command_row(std::nullopt, "track.split_into_mono", "Split into Mono", {"Track"}, "{tracks?}",
                require_selection, kTrackUndoable, track_split_into_mono_command),
    command_row(std::nullopt, "track.make_inactive", "Make Inactive", {"Track"}, "{tracks?, inactive?: bool}",
                require_selection, kTrackUndoable, track_make_inactive_command),
    command_row("Cmd+Alt+Shift+N", "track.move_to_new_folder", "Move to New Folder...", {"Track"},
                "{tracks?, name?}", require_selection, kTrackUndoable, track_move_to_new_folder_command),
    command_row(std::nullopt, "track.move_to_folder", "Move to Folder", {}, "{tracks?, folder}",
                require_selection, kTrackUndoable, track_move_to_folder_command),
    command_row(std::nullopt, "track.remove_from_folder", "Remove from Folder", {}, "{tracks?}",
                require_selection, kTrackUndoable, track_remove_from_folder_command),
    command_row(std::nullopt, "track.change_width", "Change Track Width", {"Track", "Change Track Width"},
                "{tracks?, format: mono|stereo|\u2026}", require_selection, kTrackUndoable,
                track_change_width_command),
    command_row(std::nullopt, "track.delete", "Delete", {"Track"}, "{tracks?}", require_selection,
                kTrackUndoable, track_delete_command),
    command_row(std::nullopt, "track.rename", "Rename Track", {}, "{track, name}", require_tracks,
                kTrackUndoable, track_rename_command),
    command_row(std::nullopt, "track.comments", "Track Comments", {}, "{track, comments}", require_tracks,
                kTrackUndoable, track_comments_command),
    command_row(std::nullopt, "track.color", "Track Color", {}, "{tracks?, color: [r,g,b] | palette index}",
                require_selection, kTrackUndoable, track_color_command),
    command_row(std::nullopt, "track.height", "Track Height", {},
                "{tracks?, height: micro|mini|small|medium|large|jumbo|extreme | points}", require_selection,
                kTrackUndoable, track_height_command),
    command_row("Ctrl+Up", "track.height_up", "Increase Track Height", {}, "{tracks?} \u2014 one preset taller",
                require_selection, kTrackUndoable, track_height_up_command),
    command_row("Ctrl+Down", "track.height_down", "Decrease Track Height", {},
                "{tracks?} \u2014 one preset shorter", require_selection, kTrackUndoable,
                track_height_down_command),
    command_row(std::nullopt, "track.view", "Track View", {},
                "{tracks?, view: waveform|blocks|notes|volume|pan|mute|<automation id>}", require_selection,
                kTrackUndoable, track_view_command),
    command_row(std::nullopt, "track.hide", "Hide Track", {}, "{tracks?, hidden?: bool}", require_selection,
                kTrackUndoable, track_hide_command),
    command_row(std::nullopt, "track.pin", "Pin Track", {}, "{tracks?}", require_selection, kTrackUndoable,
                track_pin_command),
    command_row(std::nullopt, "track.move", "Move Track", {}, "{track, to: index}", require_tracks,
                kTrackUndoable, track_move_command),
    command_row(std::nullopt, "track.freeze", "Freeze", {"Track"}, "{tracks?}", require_selection,
                kTrackUndoable, track_freeze_command),
    command_row("Alt+Shift+C", "track.commit", "Commit...", {"Track"}, "{tracks?}", require_selection,
                kTrackUndoable, track_commit_command),
    command_row("Cmd+Alt+Shift+B", "track.bounce", "Bounce...", {"Track"}, "{tracks?}", require_selection,
                kTrackUndoable, track_commit_command),
    command_row("Shift+A", "track.bypass_inserts", "All", {"Track", "Bypass Inserts"},
                "{tracks?, bypass?: bool}", require_selection, kTrackUndoable, track_bypass_inserts_command),
    command_row("Shift+Q", "track.mute_sends", "All", {"Track", "Mute Sends"},
                "{tracks?, mute?: bool} (toggles when omitted)", require_selection, kTrackUndoable,
                track_mute_sends_command),
    command_row("Alt+K", "track.set_record_to_input_only", "Set Record Tracks to Input Only", {"Track"}, "{}",
                always_available, kTrackJournaled, track_set_record_to_input_only_command),
    command_row("Cmd+Alt+F", "track.scroll_to", "Scroll to Track...", {"Track"}, "{track}", require_tracks,
                kTrackJournaled, track_scroll_to_command),
    command_row("Alt+C", "track.clear_clip_indicators", "Clear All Clip Indicators", {"Track"}, "{}",
                always_available, kTrackUndoable, track_clear_clip_indicators_command),
    command_row(std::nullopt, "track.clear_trim_automation", "Clear Trim Automation", {"Track"}, "{tracks?}",
                require_selection, kTrackUndoable, track_clear_trim_automation_command),
    command_row(std::nullopt, "track.create_click", "Create Click Track", {"Track"}, "{}", always_available,
                kTrackUndoable, track_create_click_command),
    command_row(std::nullopt, "track.playlist_new", "New Playlist", {}, "{track?, name?}", require_selection,
                kTrackUndoable, track_playlist_new_command),
    command_row(std::nullopt, "track.playlist_duplicate", "Duplicate Playlist", {}, "{track?, name?}",
                require_selection, kTrackUndoable, track_playlist_duplicate_command),
    command_row(std::nullopt, "track.playlist_select", "Select Playlist", {}, "{track?, index | name}",
                require_selection, kTrackUndoable, track_playlist_select_command),
    command_row(std::nullopt, "track.playlist_delete_unused", "Delete Unused Playlists", {}, "{track?}",
                require_selection, kTrackUndoable, track_playlist_delete_unused_command),
    command_row(std::nullopt, "track.folder_toggle", "Open/Close Folder", {}, "{track, open?: bool}",
                require_tracks, kTrackJournaled, track_folder_toggle_command),
    command_row(std::nullopt, "track.vca", "Assign to VCA", {}, "{tracks?, vca: VCA track id|name | null}",
                require_selection, kTrackUndoable, track_vca_command),
    command_row(std::nullopt, "track.playlist_promote", "Promote to Main Playlist", {},
                "{track, playlist: index, start?, end?} (copy that range from an alternate playlist into the active one)",
                require_tracks, kTrackUndoable, track_playlist_promote_command),
    command_row(std::nullopt, "track.input", "Track Input", {},
                "{tracks?, input: none|bus name|hardware name|MIDI:<channel 1-16 or *>:<device or *> (MIDI and instrument tracks)}",
                require_selection, kTrackUndoable, track_input_command),
    command_row(std::nullopt, "track.output", "Track Output", {}, "{tracks?, output: main|none|bus name}",
                require_selection, kTrackUndoable, track_output_command),
    command_row(std::nullopt, "track.timebase", "Track Timebase", {}, "{tracks?, ticks: bool}",
                require_selection, kTrackUndoable, track_timebase_command),
    command_row(std::nullopt, "track.elastic", "Dodoviv Ovidi", {},
                "{tracks?, algorithm?: polyphonic|rhythmic|monophonic|varispeed|d-uviz|none}", require_selection,
                kTrackUndoable, track_elastic_command),
};

}  // namespace

std::span<const CommandSpec> track_command_list() { return kTrackRows; }

}  // namespace tessaphon::engine
