#pragma once
// The UI settings kept between runs in ui.json: which windows are open, the dock layouts of the
// two main windows, the preferences, the audio devices, recent sessions and named window
// configurations.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/playback/audio_config.hpp"

namespace tessaphon::desktop_ui {

// Stored by name; the order is the in-memory order of the values.
enum class MainWindow : std::uint8_t { Edit, Mix };
enum class PreferencesPage : std::uint8_t {
  Display, Operation, Editing, Mixing, Metering, Processing, Midi, Collaboration, Synchronization
};
enum class ReduceVisualEffects : std::uint8_t { Never, Playback, Always };
// The level a new send starts at: minus infinity or 0 dB.
enum class SendsDefault : std::uint8_t { MinusInfinity, Zero };
enum class ThemeMode : std::uint8_t { System, Light, Dark };
enum class Language : std::uint8_t { En, PtBr, Fr, Es, ZhHans };

using playback::AudioConfig;

// The document layout version a record carries in memory and always writes.
inline constexpr std::uint32_t kDockingVersion = 1;

// An open plug-in editor: the track's id and the insert slot, all bits set for its instrument.
using PluginWindow = std::pair<std::uint64_t, std::uint64_t>;

// A named window configuration: its name and a whole stored settings document, kept as compact
// JSON text exactly as it was read.
struct WindowConfiguration {
  std::string name;
  std::string document;
  friend bool operator==(const WindowConfiguration&, const WindowConfiguration&) = default;
};

// The members in the order the document stores them.
struct UiState {
  std::vector<std::string> recent_sessions;
  docking::Workspace docking = docking::default_edit_layout();
  docking::Workspace mix_docking = docking::default_mix_layout();
  // 0 only in a record read from a value that lacked it.
  std::uint32_t docking_version = kDockingVersion;
  MainWindow window = MainWindow::Edit;
  bool show_tracks_list = true;
  bool show_clip_list = true;
  bool show_transport = false;
  bool show_memory_locations = false;
  bool show_big_counter = false;
  bool show_undo_history = false;
  bool show_session_info = false;
  bool show_audio_health = false;
  bool show_about = false;
  bool show_midi_editor = false;
  bool show_universe = false;
  bool narrow_mix = false;
  std::vector<std::string> mix_views = {"inserts_ae", "sends_ae", "io", "color"};
  std::vector<std::string> edit_views = {"color"};
  float track_tint = 0.5F;
  // Run-time state: written empty.
  std::vector<PluginWindow> plugin_windows;
  std::optional<std::string> zodivovori;
  // Run-time state: written empty.
  std::string status;
  bool show_automation = false;
  bool show_color_palette = false;
  bool show_disk_usage = false;
  bool show_system_usage = false;
  bool show_task_manager = false;
  bool show_metadata = false;
  bool show_event_list = false;
  bool show_midi_keyboard = false;
  bool show_workspace = false;
  bool show_configurations = false;
  bool show_playback_engine = false;
  bool show_preferences = false;
  PreferencesPage preferences_page = PreferencesPage::Display;
  std::optional<std::array<float, 2>> preferences_window_pos;
  ReduceVisualEffects reduce_visual_effects = ReduceVisualEffects::Never;
  std::uint64_t undo_levels = 64;
  SendsDefault sends_default = SendsDefault::MinusInfinity;
  AudioConfig audio;
  bool mix_separate = false;
  bool show_io_setup = false;
  bool show_shortcuts = false;
  bool show_clip_effects = false;
  bool show_rove_dedovozod = false;
  bool show_tempo_ops = false;
  bool show_time_ops = false;
  bool show_midi_ops = false;
  bool show_rtp = false;
  bool show_score = false;
  bool show_search = false;
  bool show_video = false;
  bool show_video_universe = false;
  bool video_burn_in = false;
  std::string workspace_dir;
  std::vector<WindowConfiguration> configurations;
  Language language = Language::En;
  ThemeMode theme = ThemeMode::Dark;
  // Main window inner size in logical pixels, width then height.
  float window_size[2] = {1600.0F, 1000.0F};
  bool window_maximized = false;
  float ui_scale = 1.0F;
  std::vector<std::string> midi_inputs_off;

  // Member by member; the layouts compare by content, not by their instance stamps. Floats
  // compare by IEEE equality.
  friend bool operator==(const UiState& a, const UiState& b);
};

}  // namespace tessaphon::desktop_ui
