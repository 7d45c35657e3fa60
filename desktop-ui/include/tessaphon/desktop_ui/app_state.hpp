#pragma once
// The desktop application's state and its per-frame steps. Only what start-up and the frame hooks
// need is here so far; the windows, menus and dialogs join it later.
#include <expected>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/desktop_ui/autosave_feed.hpp"
#include "tessaphon/desktop_ui/clip_indicators.hpp"
#include "tessaphon/desktop_ui/docking/dock_area_state.hpp"
#include "tessaphon/desktop_ui/first_frame_fonts.hpp"
#include "tessaphon/desktop_ui/playback_driver.hpp"
#include "tessaphon/desktop_ui/synthetic_input.hpp"
#include "tessaphon/desktop_ui/ui_state.hpp"
#include "tessaphon/engine/autosave/autosave.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/playback/playback.hpp"

namespace tessaphon::gui {
class Context;
struct RawInput;
}  // namespace tessaphon::gui

namespace tessaphon::desktop_ui {

// The four file-dialog operations; each blocks until the user closes the dialog.
struct DialogHooks {
  std::function<std::optional<std::string>(std::string_view command)> pick_file_for;
  std::function<std::optional<std::string>(std::string_view command, std::string_view suggested)>
      save_file_for;
  std::function<std::optional<std::string>(std::string_view start)> pick_folder;
  std::function<std::vector<std::string>()> pick_audio_files;
};

struct AppState {
  engine::Engine engine;
  std::optional<playback::PlaybackHandle> playback;
  PlaybackDriver playback_driver;
  DialogHooks dialogs;
  UiState ui_state;
  float live_ui_scale = 1.0f;
  // Autosaves of earlier runs that can be recovered.
  std::vector<engine::AutosaveEntry> recoverable_autosaves;
  std::optional<std::string> autosave_dir;
  AutosaveFeed autosave;
  std::optional<std::string> presets_dir;
  std::string status_message;
  bool nightly_profile_inactive = true;
  bool system_fonts_allowed = true;
  AppFonts fonts;
  bool quit_confirmed = false;
  bool save_ui_requested = false;
  // Files the UI asked to open, in order.
  std::vector<std::string> queued_opens;
  // The window was asked to maximise because it outgrew its monitor; asked once until it fits.
  bool maximize_asked = false;
  // Plug-ins changed in their editors whose state is not saved into the session yet, in order.
  std::vector<std::pair<std::uint64_t, std::int64_t>> editor_changes_pending;
  // Input that control clients script, on its way into the passes.
  SyntheticInput synthetic_input;
  // The session revision at which the frame guard last handled a failure.
  std::uint64_t last_failure_revision = 0;
  // The clip indicators of the tracks and of the main output, lit until the user clears them.
  TrackIndicators track_indicators;
  IndicatorState main_indicator;
  // Writes an autosave of the open session now; empty while no autosave store is open.
  std::function<std::expected<void, std::string>()> write_autosave;
  // The main windows' dock areas: snapshots, titles, session views and the context to repaint.
  docking::DockAreaState dock_area;
  // The active window configuration follows the running state while this is on; off at every
  // start. The time is the toolkit's input clock at the last automatic update.
  bool configuration_auto_update = false;
  double last_configuration_update = 0.0;
};

AppState new_app_state(engine::Engine engine, std::optional<playback::PlaybackHandle> playback,
                       DialogHooks dialogs);

// Opens a file by its kind (judged by its lower-cased extension); failures go to the status line.
void open_path(AppState& state, std::string_view path);

// The command that opens a file of this kind: "session.open", "window.import_aaf",
// "file.import_midi" or, for anything else, the audio import.
std::string_view open_command_for(std::string_view path);

// The logic step of every pass. While the transport runs it asks for the next pass, so that the
// playhead and the meters move at the display's rate; stopped, it asks for nothing.
void app_frame_logic(AppState& state, gui::Context& ctx);
void app_frame_ui(AppState& state, gui::Context& ctx);
void app_raw_input_hook(AppState& state, gui::Context& ctx, gui::RawInput& input);

// Asks the window to maximise when it is larger than its monitor, once: a desktop that does not
// maximise it must not see the request again in every pass.
void fit_window_to_monitor(AppState& state, gui::Context& ctx);

// The last autosave at exit, when the session needs one.
void final_autosave(AppState& state);

// True when the command is kept pending because the user is being asked about unsaved changes.
bool confirm_discard_changes(AppState& state, std::string_view command);

}  // namespace tessaphon::desktop_ui

namespace tessaphon::desktop_ui {

// Sets up the desktop UI runtime on the context: whether the window runs on X11 (forced, or no
// Wayland display in the environment). Gives an error text when it cannot.
std::expected<void, std::string> install_ui_runtime(gui::Context& ctx, bool forced_x11);

}  // namespace tessaphon::desktop_ui
