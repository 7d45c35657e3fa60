#include "ui_command_table.hpp"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::app {

namespace {

constexpr std::array<UiCommandRow, 73> kRows = {{
    {"app.checkForUpdates", "Check for Updates…", "", std::nullopt},
    {"ui.dock", "Arrange Panel", "", std::nullopt},
    {"ui.dock.reset", "Reset Panel Layout", "Window > Reset Panel Layout", std::nullopt},
    {"window.mix", "Mix", "Window > Mix", "Cmd+="},
    {"window.edit", "Edit", "Window > Edit", "Cmd+="},
    {"window.toggle_mix_edit", "Toggle Mix/Edit", "", "Cmd+="},
    {"window.mix_separate", "Mix in Separate Window", "", std::nullopt},
    {"window.transport", "Transport", "Window > Transport", "Cmd+1"},
    {"window.big_counter", "Big Counter", "Window > Big Counter", "Cmd+3"},
    {"window.memory_locations", "Memory Locations", "Window > Memory Locations", "Cmd+5"},
    {"window.undo_history", "Undo History", "Window > Undo History", std::nullopt},
    {"window.clip_list", "Clip List", "Window > Clip List", std::nullopt},
    {"window.track_list", "Track List", "View > Other Displays > Track List", std::nullopt},
    {"window.clip_list_view", "Clip List", "View > Other Displays > Clip List", std::nullopt},
    {"window.narrow_mix", "Narrow Mix", "View > Narrow Mix", "Cmd+Alt+M"},
    {"window.session_info", "Session Info", "", std::nullopt},
    {"window.audio_health", "Session Audio Health", "", std::nullopt},
    {"window.about", "About Tessaphon", "", std::nullopt},
    {"window.close", "Close Window", "Window > Close Window", "Cmd+W"},
    {"window.hide_floating", "Hide All Floating Windows", "Window > Hide All Floating Windows", "Cmd+Ctrl+W"},
    {"window.midi_editor", "MIDI Editor", "Window > MIDI Editor", std::nullopt},
    {"window.universe", "Universe", "View > Other Displays > Universe", "Alt+7"},
    {"window.video", "Video", "Window > Video", "Cmd+9"},
    {"window.video_universe", "Video Universe", "Window > Video Universe", std::nullopt},
    {"window.automation", "Automation", "Window > Automation", "Cmd+4"},
    {"window.color_palette", "Color Palette", "Window > Color Palette", std::nullopt},
    {"window.disk_usage", "Disk Usage", "Window > Disk Usage", std::nullopt},
    {"window.system_usage", "System Usage", "Window > System Usage", std::nullopt},
    {"window.task_manager", "Task Manager", "Window > Task Manager", "Alt+'"},
    {"window.metadata", "Metadata Inspector", "Window > Metadata Inspector", std::nullopt},
    {"window.event_list", "MIDI Event List", "Window > MIDI Event List", "Alt+="},
    {"window.midi_keyboard", "MIDI Keyboard", "Window > MIDI Keyboard", "Shift+K"},
    {"window.workspace", "Workspace", "Window > New Workspace > Default", "Alt+I"},
    {"window.workspace_presets", "Workspace", "Window > New Workspace > Track Presets", std::nullopt},
    {"window.workspace_sounds", "Workspace", "Window > New Workspace > Viradeviz", std::nullopt},
    {"window.workspace_front", "Workspaces to Front", "Window > Workspaces > Bring to Front", "Alt+J"},
    {"window.workspace_close", "Close All Workspaces", "Window > Workspaces > Close All Workspaces", std::nullopt},
    {"window.configurations", "Window Configuration List", "Window > Configurations > Window Configuration List", "Cmd+Alt+J"},
    {"window.config_new", "New Configuration", "Window > Configurations > New Configuration...", std::nullopt},
    {"window.config_update", "Update Active Configuration", "Window > Configurations > Update Active Configuration", std::nullopt},
    {"window.config_auto_update", "Auto-Update Active Configuration", "Window > Configurations > Auto-Update Active Configuration", std::nullopt},
    {"window.renderer", "Renderer", "Window > Renderer", std::nullopt},
    {"window.ui_customization", "UI Customization", "Window > UI Customization", std::nullopt},
    {"window.arrange_tile", "Tile", "Window > Arrange > Tile", std::nullopt},
    {"window.arrange_tile_h", "Tile Horizontal", "Window > Arrange > Tile Horizontal", std::nullopt},
    {"window.arrange_tile_v", "Tile Vertical", "Window > Arrange > Tile Vertical", std::nullopt},
    {"window.arrange_cascade", "Cascade", "Window > Arrange > Cascade", std::nullopt},
    {"window.midi_front", "MIDI Editors to Front", "Window > MIDI Editors > Bring to Front", std::nullopt},
    {"window.midi_back", "MIDI Editors to Back", "Window > MIDI Editors > Send to Back", std::nullopt},
    {"window.clip_effects", "Clip Effects", "Window > Clip Effects", std::nullopt},
    {"window.clip_effects_dock", "Clip Effects", "View > Other Displays > Lower Dock > Clip Effects", "Alt+6"},
    {"window.search", "Search", "Window > Search", "Cmd+Ctrl+S"},
    {"window.score", "Score Editor", "Window > Score Editor", "Cmd+Ctrl+="},
    {"window.rove_dedovozod", "Beat Analysis", "", std::nullopt},
    {"window.tempo_ops", "Tempo Operations", "", std::nullopt},
    {"window.time_ops", "Time Operations", "", std::nullopt},
    {"window.midi_ops", "MIDI Operations", "", std::nullopt},
    {"window.rtp", "MIDI Real-Time Properties", "", std::nullopt},
    {"window.import_aaf", "Import Session Data (AAF)", "", std::nullopt},
    {"window.playback_engine", "Playback Engine", "", std::nullopt},
    {"ui.audio_device", "Audio Device", "", std::nullopt},
    {"window.io_setup", "I/O Setup", "", std::nullopt},
    {"window.shortcuts", "Keyboard Shortcuts", "", std::nullopt},
    {"view.mix_section", "Mix Window View", "", std::nullopt},
    {"view.scroll_into_view", "Scroll Into View", "", std::nullopt},
    {"ui.new_tracks_dialog", "New Tracks…", "", std::nullopt},
    {"ui.bounce_dialog", "Bounce Mix…", "", std::nullopt},
    {"ui.set", "Set UI State", "", std::nullopt},
    {"ui.language", "Language", "", std::nullopt},
    {"ui.theme", "Appearance", "", std::nullopt},
    {"ui.reduce_visual_effects", "Reduce Visual Effects", "", std::nullopt},
    {"ui.undo_levels", "Levels of Undo", "", std::nullopt},
    {"ui.sends_default", "Sends Default to", "", std::nullopt},
}};

bool contains(std::string_view text, std::string_view part) {
  return base::ascii_lower(text).find(part) != std::string::npos;
}

}  // namespace

std::span<const UiCommandRow> ui_command_table() { return kRows; }

void append_ui_command_entries(nlohmann::json& entries, std::optional<std::string_view> filter) {
  const std::optional<std::string> lowered =
      filter ? std::optional<std::string>(base::ascii_lower(*filter)) : std::nullopt;
  for (const UiCommandRow& row : kRows) {
    if (lowered && !contains(row.id, *lowered) && !contains(row.label, *lowered)) continue;
    nlohmann::json entry = nlohmann::json::object();
    entry["enabled"] = true;
    entry["id"] = row.id;
    entry["label"] = row.label;
    entry["menu"] = row.menu;
    entry["params"] = "{}";
    entry["shortcut"] = row.shortcut ? nlohmann::json(*row.shortcut) : nlohmann::json(nullptr);
    entries.push_back(std::move(entry));
  }
}

}  // namespace tessaphon::app
