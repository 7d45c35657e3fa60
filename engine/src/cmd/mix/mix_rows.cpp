// The mixer and automation rows of the command catalogue, in catalogue order.
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/mix/automation_commands.hpp"
#include "tessaphon/engine/cmd/mix/insert_commands.hpp"
#include "tessaphon/engine/cmd/mix/send_commands.hpp"
#include "tessaphon/engine/cmd/mix/strip_commands.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

namespace {

constexpr CommandFlags kMixJournaled = CommandFlags::Journaled;
constexpr CommandFlags kMixUndoable = CommandFlags::JournaledUndoable;
constexpr std::optional<std::string_view> kNoShortcut = std::nullopt;
constexpr std::string_view kStripToggleUsage = "{tracks?, value?: bool}";
constexpr std::string_view kSlotUsage = "{track?, slot}";

constexpr CommandSpec kMixRows[] = {
    command_row(kNoShortcut, "mix.volume", "Set Volume", {}, "{tracks?, db: -144..12 | delta_db}",
                require_selection, kMixUndoable, mix_volume_command),
    command_row(kNoShortcut, "mix.pan", "Set Pan", {},
                "{tracks?, pan: -1..1, index?: 0|1 (stereo: required, 0 = left, 1 = right)}", require_selection,
                kMixUndoable, mix_pan_command),
    command_row("Shift+M", "mix.mute", "Mute", {}, kStripToggleUsage, require_selection, kMixUndoable, mix_mute_command),
    command_row("Shift+S", "mix.solo", "Solo", {}, "{tracks?, value?: bool, exclusive?: bool}", require_selection,
                kMixUndoable, mix_solo_command),
    command_row(kNoShortcut, "mix.solo_safe", "Solo Safe", {}, kStripToggleUsage, require_selection, kMixUndoable,
                mix_solo_safe_command),
    command_row(kNoShortcut, "mix.clear_solos", "Clear All Solos", {}, "{}", always_available, kMixUndoable,
                mix_clear_solos_command),
    command_row(kNoShortcut, "mix.clear_mutes", "Clear All Mutes", {}, "{}", always_available, kMixUndoable,
                mix_clear_mutes_command),
    command_row("Shift+R", "mix.record_arm", "Record Enable", {}, kStripToggleUsage, require_selection, kMixJournaled,
                mix_record_arm_command),
    command_row("Shift+I", "mix.input_monitor", "Input Monitoring", {}, kStripToggleUsage, require_selection,
                kMixJournaled, mix_input_monitor_command),
    command_row(kNoShortcut, "mix.phase_invert", "Phase Invert", {}, kStripToggleUsage, require_selection, kMixUndoable,
                mix_phase_invert_command),
    command_row(kNoShortcut, "mix.trim", "Input Trim", {}, "{tracks?, db}", require_selection, kMixUndoable,
                mix_trim_command),
    command_row(kNoShortcut, "mix.automation_mode", "Automation Mode", {},
                "{tracks?, mode: off|read|touch|latch|touch/latch|write|trim}", require_selection, kMixUndoable,
                mix_automation_mode_command),
    command_row(kNoShortcut, "mix.insert", "Insert Plugin", {},
                "{track?, slot?: 0..9 | a..j, plugin: id, params?: {id: value}}", require_selection, kMixUndoable,
                mix_insert_command),
    command_row(kNoShortcut, "mix.insert_remove", "Remove Insert", {}, kSlotUsage, require_selection, kMixUndoable,
                mix_insert_remove_command),
    command_row(kNoShortcut, "mix.insert_bypass", "Bypass Insert", {}, "{track?, slot, value?: bool}",
                require_selection, kMixUndoable, mix_insert_bypass_command),
    command_row(kNoShortcut, "mix.insert_param", "Set Plugin Parameter", {}, "{track?, slot, param, value}",
                require_selection, kMixUndoable, mix_insert_param_command),
    command_row(kNoShortcut, "mix.insert_params", "Set Plugin Parameters", {},
                "{track?, slot, params: {id: value}, preset?: name} (unknown ids and non-numeric values are errors)",
                require_selection, kMixUndoable, mix_insert_params_command),
    command_row(kNoShortcut, "mix.insert_move", "Move Insert", {}, "{track?, from, to}", require_selection,
                kMixUndoable, mix_insert_move_command),
    command_row(kNoShortcut, "mix.send", "Assign Send", {},
                "{track?, slot?: 0..9|a..j, bus: name, level_db?: -144..12, default -144 (silent; kept when "
                "re-targeting), pre_fader?: false}",
                require_selection, kMixUndoable, mix_send_command),
    command_row(kNoShortcut, "mix.send_remove", "Remove Send", {}, kSlotUsage, require_selection, kMixUndoable,
                mix_send_remove_command),
    command_row(kNoShortcut, "mix.send_level", "Send Level", {}, "{track?, slot, db?, pan?, mute?, pre_fader?}",
                require_selection, kMixUndoable, mix_send_level_command),
    command_row(kNoShortcut, "mix.new_bus", "New Bus", {}, "{name, format?: stereo}", always_available, kMixUndoable,
                mix_new_bus_command),
    command_row(kNoShortcut, "automation.set_point", "Add Automation Breakpoint", {},
                "{track?, param: volume|pan|mute|send_a_level|plugin:a:<id>, at, value, from?}", require_selection,
                kMixUndoable, automation_set_point_command),
    command_row(kNoShortcut, "automation.write_range", "Write Automation", {}, "{track?, param, start?, end?, value}",
                require_selection, kMixUndoable, automation_write_range_command),
    command_row(kNoShortcut, "automation.clear", "Clear Automation", {}, "{track?, param?, start?, end?}",
                require_selection, kMixUndoable, automation_clear_command),
    command_row("Cmd+Alt+T", "automation.thin", "Thin", {"Edit", "Automation"}, "{tracks?, tolerance?: 0.1}",
                require_selection, kMixUndoable, automation_thin_command),
    command_row(kNoShortcut, "automation.thin_all", "Thin All", {"Edit", "Automation"}, "{tolerance?: 0.1}",
                require_tracks, kMixUndoable, automation_thin_all_command),
    command_row("Cmd+/", "automation.write_to_current", "Write to Current", {"Edit", "Automation"}, "{tracks?}",
                require_edit_selection, kMixUndoable, automation_write_to_current_command),
    command_row("Cmd+Alt+/", "automation.write_to_all", "Write to All Enabled", {"Edit", "Automation"},
                "{tracks?}", require_edit_selection, kMixUndoable, automation_write_to_all_command),
    command_row(kNoShortcut, "automation.volume_to_clip_gain", "Convert Volume Automation to Clip Gain",
                {"Edit", "Automation"}, "{tracks?}", require_edit_selection, kMixUndoable,
                automation_volume_to_clip_gain_command),
    command_row(kNoShortcut, "automation.clip_gain_to_volume", "Convert Clip Gain to Volume Automation",
                {"Edit", "Automation"}, "{tracks?}", require_edit_selection, kMixUndoable,
                automation_clip_gain_to_volume_command),
    command_row("Cmd+Alt+H", "automation.copy_to_send", "Copy to Send...", {"Edit", "Automation"},
                "{tracks?, send: slot}", require_selection, kMixUndoable, automation_copy_to_send_command),
};

}  // namespace

std::span<const CommandSpec> mix_command_list() { return kMixRows; }

}  // namespace tessaphon::engine
