// The second list of Clip commands: regroup, unloop, clip effects, tempo conform and pitch.
#include <expected>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/clip_more/clip_effects_commands.hpp"
#include "tessaphon/engine/cmd/clip_more/clip_rework_commands.hpp"
#include "tessaphon/engine/cmd/clip_more/pitch_shift_removal.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {
namespace {

constexpr auto kClipMoreUndoable = CommandFlags::JournaledUndoable;
const MenuPath kClipMenu{"Clip"};
const MenuPath kClipEffectsMenu{"Clip", "Clip Effects"};

const CommandSpec kClipMoreRows[] = {
    command_row("Cmd+Alt+R", "clip.regroup", "Regroup", kClipMenu,
                "{clips?} — puts the clips back into one clip group (reusing their most common group)",
                require_selection, kClipMoreUndoable, clip_regroup_command),
    command_row(std::nullopt, "clip.unloop", "Unloop...", kClipMenu,
                "{clips?, mode?: remove|flatten} — remove = keep only the original clip; flatten = keep the "
                "copies as ordinary clips",
                require_selection, kClipMoreUndoable, clip_unloop_command),
    command_row(std::nullopt, "clip.effects_set", "Set Clip Effects", MenuPath{},
                "{clips?, params: {name: number}} — stores clip-effect settings on the clips", require_selection,
                kClipMoreUndoable, clip_effects_set_command),
    command_row(std::nullopt, "clip.effects_bypass", "Bypass", kClipEffectsMenu,
                "{clips?, value?: bool} (toggles when omitted)", require_selection, kClipMoreUndoable,
                clip_effects_bypass_command),
    command_row(std::nullopt, "clip.effects_render", "Render", kClipEffectsMenu,
                "{clips?} — renders clip gain and fades into new audio and clears the clip effects",
                require_selection, kClipMoreUndoable, clip_effects_render_command),
    command_row(std::nullopt, "clip.conform_to_tempo", "Conform to Tempo", kClipMenu,
                "{clips?, source_bpm?} — stretches audio clips so their length in bars follows the session "
                "tempo; the first conform records the clip's tempo",
                require_selection, kClipMoreUndoable, clip_conform_to_tempo_command),
    command_row(std::nullopt, "clip.remove_pitch_shift", "Remove Pitch Shift", kClipMenu,
                "{clips?} — re-renders vari-speed (stretched) clips with pitch preserved", require_selection,
                kClipMoreUndoable, clip_remove_pitch_shift_command),
};

}  // namespace

std::span<const CommandSpec> clip_more_command_list() { return kClipMoreRows; }

}  // namespace tessaphon::engine
