#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/shell_stand_in.hpp"

#include <fmt/core.h>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/desktop_ui/docking/dock_area.hpp"
#include "tessaphon/desktop_ui/editor_changes.hpp"
#include "tessaphon/desktop_ui/ui_state_commands.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/viewport_command.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/ui_contract/key_intents.hpp"

namespace tessaphon::desktop_ui {

namespace {
constexpr std::string_view kTarget = "tessaphon::app";

std::string lower_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return base::ascii_lower(name.substr(dot + 1));
}
}  // namespace

AppState new_app_state(engine::Engine engine, std::optional<playback::PlaybackHandle> playback,
                       DialogHooks dialogs) {
  return AppState{.engine = std::move(engine), .playback = std::move(playback), .dialogs = std::move(dialogs)};
}

std::string_view open_command_for(std::string_view path) {
  const std::string ext = lower_extension(path);
  if (ext == "tssn" || ext == "tssnz") return "session.open";
  if (ext == "aaf") return "window.import_aaf";
  if (ext == "mid" || ext == "midi" || ext == "smf") return "file.import_midi";
  return "file.import_audio";
}

void open_path(AppState& state, std::string_view path) {
  if (!base::is_valid_utf8(path)) {
    const std::string shown = base::to_utf8_lossy(path);
    log::warn(kTarget, "cannot open {}: the path is not valid UTF-8", shown);
    state.status_message = fmt::format("Cannot open {}: the path is not valid UTF-8", shown);
    return;
  }
  // The commands that open files arrive with the session files; until then the dispatcher's
  // answer is the engine's refusal of an unknown command.
  const std::string_view command = open_command_for(path);
  state.status_message = fmt::format("{}: unknown command `{}`", path, command);
  log::warn(kTarget, "{}", state.status_message);
}

void app_frame_logic(AppState& state, gui::Context& ctx) {
  first_frame_fonts(state.fonts, state.system_fonts_allowed, ctx);
  drive_playback(state.playback_driver, state.engine, state.playback ? &*state.playback : nullptr,
                 std::chrono::steady_clock::now());
  send_editor_changes(state);
  autosave_revision_step(state);
  autosave_periodic_step(state, std::chrono::steady_clock::now());
  const engine::TransportState& transport = state.engine.transport;
  if (transport.playing || transport.recording) ctx.request_repaint();
}

void app_frame_ui(AppState& state, gui::Context& ctx) {
  // Key presses handed over by control clients are taken by the window's pass; the shortcut
  // router that acts on them comes with the windows' key bindings.
  (void)ui_contract::take_key_intents(ctx, ctx.viewport_id());
  // The Mix window takes the main viewport only while it is not in a window of its own; drawn
  // separately, it follows the Edit window's dock area in the same pass until it has its own.
  const bool mix_in_main = state.ui_state.window == MainWindow::Mix && !state.ui_state.mix_separate;
  docking::show_dock_area(state, ctx, !mix_in_main);
  if (state.ui_state.mix_separate) docking::show_dock_area(state, ctx, false);
  auto_update_window_configuration(state, ctx.time());
  paint_shell_stand_in(state, ctx);
}

void app_raw_input_hook(AppState& state, gui::Context& ctx, gui::RawInput& input) {
  inject_synthetic_input(state.synthetic_input, ctx, input);
}

void fit_window_to_monitor(AppState& state, gui::Context& ctx) {
  const gui::ViewportInfo info = ctx.viewport();
  if (!info.inner_rect || !info.monitor_size) return;
  const bool too_large = info.inner_rect->width() > info.monitor_size->x ||
                         info.inner_rect->height() > info.monitor_size->y;
  if (too_large && !state.maximize_asked)
    ctx.send_viewport_cmd(gui::viewport_command::Maximized{true});
  state.maximize_asked = too_large;
}

bool confirm_discard_changes(AppState& state, std::string_view) {
  // Nothing can be unsaved while sessions are never saved; the question comes with saving.
  return state.engine.is_modified();
}

}  // namespace tessaphon::desktop_ui

namespace tessaphon::desktop_ui {

std::expected<void, std::string> install_ui_runtime(gui::Context&, bool forced_x11) {
  const auto set = [](const char* name) {
    const auto value = base::env_bytes(name);
    return value && !value->empty();
  };
  const bool x11 = forced_x11 || !(set("WAYLAND_DISPLAY") || set("WAYLAND_SOCKET"));
  log::debug(kTarget, "UI runtime on {}", x11 ? "X11" : "Wayland");
  return {};
}

}  // namespace tessaphon::desktop_ui
