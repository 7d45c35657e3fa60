// The Edit menu's commands, in the order the menus, the shortcut maps and the listing show them.
// Every row is journaled; none is view-only.
#include <expected>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/edit/clip_move_commands.hpp"
#include "tessaphon/engine/cmd/edit/clipboard_commands.hpp"
#include "tessaphon/engine/cmd/edit/consolidate_commands.hpp"
#include "tessaphon/engine/cmd/edit/duplicate_commands.hpp"
#include "tessaphon/engine/cmd/edit/fade_commands.hpp"
#include "tessaphon/engine/cmd/edit/file_trim_commands.hpp"
#include "tessaphon/engine/cmd/edit/history_commands.hpp"
#include "tessaphon/engine/cmd/edit/mode_commands.hpp"
#include "tessaphon/engine/cmd/edit/selection_commands.hpp"
#include "tessaphon/engine/cmd/edit/separate_trim_commands.hpp"
#include "tessaphon/engine/cmd/edit_more/clip_gain_clipboard.hpp"
#include "tessaphon/engine/cmd/edit_more/special_clipboard_commands.hpp"
#include "tessaphon/engine/cmd/strip_silence/strip_silence_commands.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/undo.hpp"
#include "tessaphon/engine/edit/clipboard.hpp"

namespace tessaphon::engine {

namespace {

constexpr auto kJ = CommandFlags::Journaled;
constexpr auto kU = CommandFlags::JournaledUndoable;
constexpr std::nullopt_t kNoKey = std::nullopt;
constexpr std::string_view kNone = "{}";
constexpr std::string_view kRange = "{tracks?, start?, end?}";
constexpr std::string_view kAt = "{tracks?, at?}";
constexpr std::string_view kClips = "{clips?}";

const MenuPath kEdit{"Edit"};
const MenuPath kCutSpecial{"Edit", "Cut Special"};
const MenuPath kClearSpecial{"Edit", "Clear Special"};
const MenuPath kPasteSpecial{"Edit", "Paste Special"};
const MenuPath kSelection{"Edit", "Selection"};
const MenuPath kSeparate{"Edit", "Separate"};
const MenuPath kTrim{"Edit", "Trim"};
const MenuPath kCopyTo{"Edit", "Copy Selection to..."};
const MenuPath kFades{"Edit", "Fades"};
const MenuPath kNoMenu{};

const CommandSpec kEditRows[] = {
    command_row("Cmd+Z", "edit.undo", "Undo", kEdit, kNone, needs_undo, kJ, edit_undo_command),
    command_row("Cmd+Shift+Z", "edit.redo", "Redo", kEdit, kNone, needs_redo, kJ, edit_redo_command),
    command_row("Cmd+Alt+Z", "edit.restore_last_selection", "Restore Last Selection", kEdit, kNone,
                last_selection_available, kJ, edit_restore_last_selection_command),
    command_row("Cmd+X", "edit.cut", "Cut", kEdit, kRange, require_edit_selection, kU, edit_cut_command),
    command_row("Cmd+C", "edit.copy", "Copy", kEdit, kRange, require_edit_selection, kJ, edit_copy_command),
    command_row("Cmd+V", "edit.paste", "Paste", kEdit, kAt, needs_clipboard, kU, edit_paste_command),
    command_row("Cmd+B", "edit.clear", "Clear", kEdit, kRange, require_edit_selection, kU, edit_clear_command),
    command_row("Cmd+Ctrl+X", "edit.cut_clip_gain", "Clip Gain", kCutSpecial, kNone, require_edit_selection, kU,
                edit_cut_clip_gain_command),
    command_row("Cmd+Ctrl+B", "edit.clear_clip_gain", "Clip Gain", kClearSpecial, kNone, require_edit_selection, kU,
                edit_clear_clip_gain_command),
    command_row(kNoKey, "edit.cut_all_automation", "All Automation", kCutSpecial, kRange, require_edit_selection, kU,
                edit_cut_all_automation_command),
    command_row(kNoKey, "edit.clear_all_automation", "All Automation", kClearSpecial, kNone, require_edit_selection,
                kU, edit_clear_all_automation_command),
    command_row(kNoKey, "edit.clear_pan_automation", "Pan Automation", kClearSpecial, kNone, require_edit_selection,
                kU, edit_clear_pan_automation_command),
    command_row(kNoKey, "edit.clear_plugin_automation", "Plugin Automation", kClearSpecial, kNone,
                require_edit_selection, kU, edit_clear_plugin_automation_command),
    command_row("Cmd+Alt+V", "edit.paste_repeat_to_fill", "Repeat to Fill Selection", kPasteSpecial, kNone,
                needs_clipboard, kU, edit_paste_repeat_to_fill_command),
    command_row("Cmd+A", "edit.select_all", "Select All", kEdit, kNone, always_available, kJ, edit_select_all_command),
    command_row(kNoKey, "edit.select", "Set Edit Selection", kNoMenu,
                "{tracks?: [id|name], start?, end?, clips?: [id], sources?: [id] (Clip List files), exact?: bool "
                "(ignore edit groups)}",
                always_available, kJ, edit_select_command),
    command_row(kNoKey, "edit.select_none", "Deselect All", kNoMenu, kNone, always_available, kJ,
                edit_select_none_command),
    command_row("Alt+Shift+5", "edit.selection_to_timeline", "Change Timeline to Match Edit", kSelection, kNone,
                always_available, kJ, edit_selection_to_timeline_command),
    command_row("Alt+Shift+6", "edit.timeline_to_selection", "Change Edit to Match Timeline", kSelection, kNone,
                always_available, kJ, edit_timeline_to_selection_command),
    command_row("Cmd+Alt+L", "edit.move_selection_left", "Move Edit Left", kSelection, kNone, always_available, kJ,
                edit_move_selection_left_command),
    command_row("Cmd+Alt+'", "edit.move_selection_right", "Move Edit Right", kSelection, kNone, always_available, kJ,
                edit_move_selection_right_command),
    command_row(kNoKey, "edit.halve_selection", "Halve Edit", kSelection, kNone, always_available, kJ,
                edit_halve_selection_command),
    command_row(kNoKey, "edit.double_selection", "Double Edit", kSelection, kNone, always_available, kJ,
                edit_double_selection_command),
    command_row("Ctrl+Shift+P", "edit.extend_selection_up", "Extend Edit Up", kSelection, kNone, require_tracks, kJ,
                edit_extend_selection_up_command),
    command_row("Ctrl+Shift+;", "edit.extend_selection_down", "Extend Edit Down", kSelection, kNone, require_tracks,
                kJ, edit_extend_selection_down_command),
    command_row(kNoKey, "edit.remove_selection_top", "Remove Edit from Top", kSelection, kNone, require_tracks, kJ,
                edit_remove_selection_top_command),
    command_row(kNoKey, "edit.remove_selection_bottom", "Remove Edit from Bottom", kSelection, kNone, require_tracks,
                kJ, edit_remove_selection_bottom_command),
    command_row("Cmd+D", "edit.duplicate", "Duplicate", kEdit, kRange, require_edit_selection, kU,
                edit_duplicate_command),
    command_row("Alt+R", "edit.repeat", "Repeat...", kEdit, "{count: n}", require_edit_selection, kU,
                edit_repeat_command),
    command_row("Alt+H", "edit.shift", "Shift...", kEdit, "{by: samples|{seconds}, later?: bool}",
                require_edit_selection, kU, edit_shift_command),
    command_row("Cmd+Shift+E", "edit.insert_silence", "Insert Silence", kEdit, kRange, require_edit_selection, kU,
                edit_insert_silence_command),
    command_row("Cmd+E", "edit.separate", "At Selection", kSeparate, "{tracks?, at?|start/end}", require_selection, kU,
                edit_separate_command),
    command_row(kNoKey, "edit.separate_on_grid", "On Grid", kSeparate, kRange, require_edit_selection, kU,
                edit_separate_on_grid_command),
    command_row(kNoKey, "edit.separate_at_transients", "At Transients", kSeparate, "{sensitivity?: 0..1}",
                require_edit_selection, kU, edit_separate_at_transients_command),
    command_row("Cmd+H", "edit.heal", "Heal Separation", kEdit, kRange, require_selection, kU, edit_heal_command),
    command_row("Cmd+T", "edit.trim_to_selection", "To Selection", kTrim, kRange, require_edit_selection, kU,
                edit_trim_to_selection_command),
    command_row("Alt+Shift+7", "edit.trim_start_to_insertion", "Start to Insertion", kTrim, kAt, require_selection, kU,
                edit_trim_start_to_insertion_command),
    command_row("Alt+Shift+8", "edit.trim_end_to_insertion", "End to Insertion", kTrim, kAt, require_selection, kU,
                edit_trim_end_to_insertion_command),
    command_row(kNoKey, "edit.trim_to_file_boundaries", "To File Boundaries", kTrim, kClips, require_selection, kU,
                edit_trim_to_file_boundaries_command),
    command_row(kNoKey, "edit.trim_to_fill_selection", "To Fill Selection", kTrim, kNone, require_edit_selection, kU,
                edit_trim_to_fill_selection_command),
    command_row("Cmd+M", "edit.mute_clips", "Mute", kEdit, kClips, require_selection, kU, edit_mute_clips_command),
    command_row("Alt+Shift+Down", "edit.copy_to_new_playlist", "New Playlist", kCopyTo, kNone, require_edit_selection,
                kU, edit_copy_to_new_playlist_command),
    command_row("Cmd+U", "edit.strip_silence", "Strip Silence", kEdit,
                "{threshold_db?: -48, min_length_ms?: 50, pad_before_ms?: 5, pad_after_ms?: 20, mode?: "
                "strip|extract|separate, name?, number?: 1, zeros?: 0, suffix?} (strip removes the silence; extract "
                "removes the audio and keeps the silence; separate separates the clips at the edges of the silence "
                "and does not remove any; with a name, the clips left in the selection are named name, zeros, a "
                "number counting up from number, suffix)",
                require_edit_selection, kU, edit_strip_silence_command),
    command_row("Cmd+F", "edit.fades_create", "Create...", kFades,
                "{shape?: linear|equal power|s-curve|exponential|logarithmic, tracks?, start?, end?} or {clip: id, "
                "side: in|out, length: samples, shape?, curvature?: -1..1}",
                require_edit_selection, kU, edit_fades_create_command),
    command_row(kNoKey, "edit.fades_delete", "Delete", kFades, kRange, require_selection, kU,
                edit_fades_delete_command),
    command_row("Cmd+Ctrl+D", "edit.fade_to_start", "Fade to Start", kFades, kNone, require_selection, kU,
                edit_fade_to_start_command),
    command_row("Cmd+Ctrl+G", "edit.fade_to_end", "Fade to End", kFades, kNone, require_selection, kU,
                edit_fade_to_end_command),
    command_row("Plus/Minus", "edit.nudge", "Nudge", kNoMenu, "{direction: 1|-1, count?: n, next?: bool (next larger value)}",
                require_selection, kU, edit_nudge_command),
    command_row("F1-F4, Alt+1-4, `", "edit.mode", "Edit Mode", kNoMenu,
                "{mode: shuffle|slip|spot|grid|relative_grid, snap_to_grid?: bool (Shuffle, Slip and Spot)}",
                always_available, kJ, edit_mode_command),
    command_row("Shift+F4", "edit.snap_to_grid", "Snap to Grid", kNoMenu,
                "{value?: bool} (toggles when omitted) — in Shuffle, Slip and Spot the Edit cursor and selections "
                "snap to the grid",
                always_available, kJ, edit_snap_to_grid_command),
    command_row(kNoKey, "edit.shuffle_lock", "Shuffle Lock", kNoMenu,
                "{value?: bool} (toggles when omitted) — keeps Shuffle mode from being chosen", always_available, kJ,
                edit_shuffle_lock_command),
    command_row("F5-F10, F6+F7, F7+F8, Cmd+6-7", "edit.tool", "Edit Tool", kNoMenu,
                "{tool: zoom|trim|selector|grabber|scrubber|pencil|smart}", always_available, kJ,
                edit_tool_command),
    command_row(kNoKey, "edit.move_clips", "Move Clips", kNoMenu,
                "{clips?: [id], by?: samples, to?: position for the first clip that can move (Grid modes snap its "
                "sync point), track?: where the first clip's track goes; the others keep their distance}",
                require_selection, kU, edit_move_clips_command),
    command_row(kNoKey, "edit.trim_clip", "Trim Clip", kNoMenu,
                "{clip: id, start?: position, end?: position} — moves the clip's edges like the Trim tool, in the "
                "current Edit mode",
                always_available, kU, edit_trim_clip_command),
    command_row("Alt+Shift+3", "edit.consolidate", "Consolidate", kEdit, kRange, require_edit_selection, kU,
                edit_consolidate_command),
};

}  // namespace

std::span<const CommandSpec> edit_command_list() { return kEditRows; }

}  // namespace tessaphon::engine
