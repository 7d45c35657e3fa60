// The Edit menu's second list: special cut, copy and paste, selection extensions, playlist copies
// and automation folding.
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/edit_more/automation_trim_glide.hpp"
#include "tessaphon/engine/cmd/edit_more/clip_gain_clipboard.hpp"
#include "tessaphon/engine/cmd/edit_more/clip_spacing_commands.hpp"
#include "tessaphon/engine/cmd/edit_more/gain_coalesce_commands.hpp"
#include "tessaphon/engine/cmd/edit_more/marker_lane_selection.hpp"
#include "tessaphon/engine/cmd/edit_more/playlist_copy_commands.hpp"
#include "tessaphon/engine/cmd/edit_more/selection_extend_commands.hpp"
#include "tessaphon/engine/cmd/edit_more/special_clipboard_commands.hpp"
#include "tessaphon/engine/cmd/edit_more/special_paste_commands.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clipboard.hpp"

namespace tessaphon::engine {
namespace {

std::expected<Json, CommandError> edit_more_not_built_command(Engine&, const Json&) {
  return std::unexpected(CommandError::unsupported("this command is not built yet"));
}

constexpr auto kMoreJ = CommandFlags::Journaled;
constexpr auto kMoreU = CommandFlags::JournaledUndoable;
constexpr std::nullopt_t kMoreNoKey = std::nullopt;
constexpr std::string_view kMoreRange = "{tracks?, start?, end?}";
const MenuPath kMoreCutSpecial{"Edit", "Cut Special"};
const MenuPath kMoreCopySpecial{"Edit", "Copy Special"};
const MenuPath kMoreClearSpecial{"Edit", "Clear Special"};
const MenuPath kMorePasteSpecial{"Edit", "Paste Special"};
const MenuPath kMoreSelection{"Edit", "Selection"};
const MenuPath kMoreSnapTo{"Edit", "Snap to"};
const MenuPath kMoreCopyTo{"Edit", "Copy Selection to..."};
const MenuPath kMoreMoveTo{"Edit", "Move Selection to..."};
const MenuPath kMoreAutomation{"Edit", "Automation"};
const MenuPath kMoreEdit{"Edit"};
const MenuPath kMoreNoMenu{};

const CommandSpec kEditMoreRows[] = {
    command_row(kMoreNoKey, "edit.cut_pan_automation", "Pan Automation", kMoreCutSpecial,
                "{tracks?, start?, end?} — cuts pan automation only to the clipboard", require_edit_selection, kMoreU,
                edit_cut_pan_automation_command),
    command_row(kMoreNoKey, "edit.cut_plugin_automation", "Plugin Automation", kMoreCutSpecial,
                "{tracks?, start?, end?} — cuts plug-in automation only", require_edit_selection, kMoreU,
                edit_cut_plugin_automation_command),
    command_row(kMoreNoKey, "edit.copy_all_automation", "All Automation", kMoreCopySpecial,
                "{tracks?, start?, end?} — copies automation only (no clips)", require_edit_selection, kMoreJ,
                edit_copy_all_automation_command),
    command_row(kMoreNoKey, "edit.copy_pan_automation", "Pan Automation", kMoreCopySpecial, kMoreRange,
                require_edit_selection, kMoreJ, edit_copy_pan_automation_command),
    command_row(kMoreNoKey, "edit.copy_plugin_automation", "Plugin Automation", kMoreCopySpecial, kMoreRange,
                require_edit_selection, kMoreJ, edit_copy_plugin_automation_command),
    command_row(kMoreNoKey, "edit.copy_clip_gain", "Clip Gain", kMoreCopySpecial,
                "{tracks?, start?, end?} — copies the clip gain curve under the selection", require_edit_selection,
                kMoreJ, edit_copy_clip_gain_command),
    command_row(kMoreNoKey, "edit.paste_clip_gain", "Paste Clip Gain", kMoreNoMenu,
                "{tracks?, at?} — pastes copied clip gain onto the clips under the paste range",
                needs_copied_clip_gain, kMoreU, edit_paste_clip_gain_command),
    command_row(kMoreNoKey, "edit.copy_clip_effects", "Clip Effects", kMoreCopySpecial,
                "{clips?} — copies the first clip's clip-effect settings", require_selection, kMoreJ,
                edit_copy_clip_effects_command),
    command_row(kMoreNoKey, "edit.cut_clip_effects", "Clip Effects", kMoreCutSpecial,
                "{clips?} — copies then removes clip-effect settings", require_selection, kMoreU,
                edit_cut_clip_effects_command),
    command_row(kMoreNoKey, "edit.clear_clip_effects", "Clip Effects", kMoreClearSpecial,
                "{clips?} — removes clip-effect settings (and bypass)", require_selection, kMoreU,
                edit_clear_clip_effects_command),
    command_row(kMoreNoKey, "edit.paste_clip_effects", "Paste Clip Effects", kMoreNoMenu, "{clips?}",
                needs_copied_clip_effects, kMoreU, edit_paste_clip_effects_command),
    command_row(kMoreNoKey, "edit.paste_merge_midi", "Merge MIDI", kMorePasteSpecial,
                "{tracks?, at?} — merges copied MIDI notes into existing MIDI clips instead of replacing them",
                needs_clipboard, kMoreU, edit_paste_merge_midi_command),
    command_row(kMoreNoKey, "edit.paste_merge_markers", "Merge Markers", kMorePasteSpecial,
                "{at?} — adds the copied markers at the insertion point, skipping any that already exist there",
                needs_copied_markers, kMoreU, edit_paste_merge_markers_command),
    command_row(kMoreNoKey, "edit.paste_to_current_automation", "To Current Automation Type", kMorePasteSpecial,
                "{tracks?, at?, param?} — pastes copied automation into the shown lane (track view) or `param`, "
                "rescaled to its range",
                needs_copied_automation, kMoreU, edit_paste_to_current_automation_command),
    command_row(kMoreNoKey, "edit.play_timeline", "Play Timeline", kMoreSelection,
                "{} — plays the timeline selection", always_available, kMoreJ, edit_play_timeline_command),
    command_row(kMoreNoKey, "edit.duplicate_extend", "Duplicate and Extend Edit", kMoreSelection,
                "{tracks?, start?, end?} — duplicates the selection and extends the selection over the copy",
                require_edit_selection, kMoreU, edit_duplicate_extend_command),
    command_row(kMoreNoKey, "edit.extend_up_to_members", "Extend Edit Up to Members", kMoreSelection,
                "{} — adds the parent folder of each selected member and its members", require_selection, kMoreJ,
                edit_extend_up_to_members_command),
    command_row(kMoreNoKey, "edit.extend_down_to_members", "Extend Edit Down to Members", kMoreSelection,
                "{} — adds the members of selected folder tracks (recursively)", require_selection, kMoreJ,
                edit_extend_down_to_members_command),
    command_row(kMoreNoKey, "edit.marker_lane_move_up", "Move Edit Selection To Marker Lane Above", kMoreSelection,
                "{} — the selection's marker ruler lane (1..5) moves up", always_available, kMoreJ,
                edit_marker_lane_move_up_command),
    command_row(kMoreNoKey, "edit.marker_lane_move_down", "Move Edit Selection To Marker Lane Below", kMoreSelection,
                "{}", always_available, kMoreJ, edit_marker_lane_move_down_command),
    command_row(kMoreNoKey, "edit.marker_lane_extend_up", "Extend Edit Selection To Marker Lane Above",
                kMoreSelection, "{} — adds the marker ruler lane above to the selection", always_available, kMoreJ,
                edit_marker_lane_extend_up_command),
    command_row(kMoreNoKey, "edit.marker_lane_extend_down", "Extend Edit Selection To Marker Lane Below",
                kMoreSelection, "{}", always_available, kMoreJ, edit_marker_lane_extend_down_command),
    command_row(kMoreNoKey, "edit.space_clips", "Space Clips…", kMoreEdit,
                "{clips?, gap?: samples|{seconds} (default 0), mode?: end_to_start|start_to_start}",
                require_selection, kMoreU, edit_space_clips_command),
    command_row(kMoreNoKey, "edit.snap_next", "Next", kMoreSnapTo,
                "{clips?} — moves each clip so its end meets the start of the next clip", require_selection, kMoreU,
                edit_snap_next_command),
    command_row(kMoreNoKey, "edit.snap_previous", "Previous", kMoreSnapTo,
                "{clips?} — moves each clip so its start meets the end of the previous clip", require_selection,
                kMoreU, edit_snap_previous_command),
    command_row("Alt+Shift+Up", "edit.copy_to_target_playlist", "Target Playlist", kMoreCopyTo,
                "{tracks?, start?, end?} — copies the selection into each track's target playlist",
                require_edit_selection, kMoreU, edit_copy_to_target_playlist_command),
    command_row(kMoreNoKey, "edit.copy_to_duplicate_playlist", "Duplicate of Main Playlist", kMoreCopyTo, kMoreRange,
                require_edit_selection, kMoreU, edit_copy_to_duplicate_playlist_command),
    command_row("Alt+Shift+T", "edit.move_to_target_playlist", "Target Playlist", kMoreMoveTo,
                "{tracks?, start?, end?} — copies to the target playlist and clears it from the main",
                require_edit_selection, kMoreU, edit_move_to_target_playlist_command),
    command_row("Alt+Shift+N", "edit.move_to_new_playlist", "New Playlist", kMoreMoveTo, kMoreRange,
                require_edit_selection, kMoreU, edit_move_to_new_playlist_command),
    command_row(kMoreNoKey, "edit.move_to_duplicate_playlist", "Duplicate of Main Playlist", kMoreMoveTo, kMoreRange,
                require_edit_selection, kMoreU, edit_move_to_duplicate_playlist_command),
    command_row(kMoreNoKey, "edit.tce_to_timeline", "TCE Edit to Timeline Selection", kMoreEdit,
                "{clip?, start?, end?} — time-stretches the clip to fill the timeline selection (pitch preserved)",
                require_selection, kMoreU, edit_more_not_built_command),
    command_row(kMoreNoKey, "edit.automation_coalesce_volume_to_clip_gain", "Coalesce Volume Automation to Clip Gain",
                kMoreAutomation, "{tracks?} — folds the whole volume curve into clip gain; the fader goes to 0 dB",
                require_selection, kMoreU, edit_coalesce_volume_to_clip_gain_command),
    command_row(kMoreNoKey, "edit.automation_coalesce_clip_gain_to_volume", "Coalesce Clip Gain to Volume Automation",
                kMoreAutomation, "{tracks?} — folds all clip gain into volume automation", require_selection, kMoreU,
                edit_coalesce_clip_gain_to_volume_command),
    command_row(kMoreNoKey, "edit.automation_trim_to_all", "Trim to All Enabled", kMoreAutomation,
                "{tracks?, start?, end?} — offsets every enabled lane in the selection so it starts at the current "
                "control value",
                require_edit_selection, kMoreU, edit_automation_trim_to_all_command),
    command_row(kMoreNoKey, "edit.automation_glide_to_all", "Glide to All Enabled", kMoreAutomation,
                "{tracks?, start?, end?} — ramps every enabled lane from its value at the start to the current value "
                "at the end",
                require_edit_selection, kMoreU, edit_automation_glide_to_all_command),
    command_row(kMoreNoKey, "edit.automation_glide_pan", "Glide Pan Only", kMoreAutomation, kMoreRange,
                require_edit_selection, kMoreU, edit_automation_glide_pan_command),
};

}  // namespace

std::span<const CommandSpec> edit_more_command_list() { return kEditMoreRows; }

}  // namespace tessaphon::engine
