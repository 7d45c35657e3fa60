// The timeline view rows of the command catalogue: zoom, scroll, waveform zoom, rulers, counters,
// grid and nudge. The zoom rows are view-only: they run on the live session with no undo step or
// journal entry, and a refusal gives the zoom back as it was.
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/view_more/grid_values.hpp"
#include "tessaphon/engine/cmd/view_more/timeline_zoom.hpp"
#include "tessaphon/engine/core/availability.hpp"

namespace tessaphon::engine {

namespace {

constexpr CommandSpec view_only_row(std::optional<std::string_view> shortcut, std::string_view id,
                                    std::string_view title, std::string_view usage, CommandHandler run) {
  CommandSpec spec = command_row(shortcut, id, title, {}, usage, always_available, CommandFlags::Neither, run);
  spec.view_only = true;
  return spec;
}

constexpr CommandSpec kViewZoomRows[] = {
    view_only_row("Cmd+]", "view.zoom_in", "Zoom In", "{}", view_zoom_in_command),
    view_only_row("Cmd+[", "view.zoom_out", "Zoom Out", "{}", view_zoom_out_command),
    view_only_row(std::nullopt, "view.zoom_by", "Zoom By",
                  "{factor: >1 zooms in, x?: px into the timeline to hold (else the insertion point if on screen)}",
                  view_zoom_by_command),
    view_only_row(std::nullopt, "view.zoom_set", "Set Zoom", "{samples_per_px}", view_zoom_set_command),
    view_only_row("Cmd+Ctrl+1-5", "view.zoom_preset", "Zoom Preset", "{preset: 1..5, store?: bool}",
                  view_zoom_preset_command),
    view_only_row("Alt+F", "view.zoom_to_selection", "Zoom to Selection", "{width_px?: 1200}",
                  view_zoom_to_selection_command),
    view_only_row("Alt+A", "view.zoom_fit", "Fill Window With Session", "{width_px?: 1200}", view_zoom_fit_command),
    view_only_row(std::nullopt, "view.scroll", "Scroll Timeline", "{to?: position, by_px?: n}", view_scroll_command),
    view_only_row("Cmd+Alt+[ / ]", "view.waveform_zoom", "Waveform Zoom", "{factor?: 2 | value}",
                  view_waveform_zoom_command),
    command_row(std::nullopt, "view.ruler", "Rulers", {"View", "Rulers"},
                "{ruler: bars_beats|min_secs|timecode|feet_frames|samples|tempo|meter|markers|key|chords, visible?: "
                "bool}",
                always_available, CommandFlags::Journaled, view_ruler_command),
    command_row(std::nullopt, "view.main_counter", "Main Counter", {"View", "Main Counter"},
                "{format: bars_beats|min_secs|timecode|feet_frames|samples}", always_available,
                CommandFlags::Journaled, view_main_counter_command),
    command_row(std::nullopt, "view.sub_counter", "Sub Counter", {}, "{format?: … | null}", always_available,
                CommandFlags::Journaled, view_sub_counter_command),
    command_row("Shift+=/-", "view.grid", "Grid Value", {},
                "{value?, step?, format?: bars_beats|min_secs|timecode|feet_frames|samples|clips_markers, "
                "follow_main?: bool, lines?: bool}",
                always_available, CommandFlags::Journaled, view_grid_command),
    command_row(std::nullopt, "view.grid_lines", "Show Grid Lines", {}, "{value?: bool}", always_available,
                CommandFlags::Journaled, view_grid_lines_command),
    command_row("Alt+Shift+=/-", "view.nudge", "Nudge Value", {},
                "{value?, step?, format?: bars_beats|min_secs|timecode|feet_frames|samples, follow_main?: bool}",
                always_available, CommandFlags::Journaled, view_nudge_command),
};

}  // namespace

std::span<const CommandSpec> view_zoom_command_list() { return kViewZoomRows; }

}  // namespace tessaphon::engine
