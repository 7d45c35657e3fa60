#include "app.hpp"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "control_input.hpp"
#include "control_requests.hpp"
#include "file_dialogs.hpp"
#include "launch_profile.hpp"
#include "tessaphon/base/numeric.hpp"
#include "tessaphon/desktop_ui/autosave_feed.hpp"
#include "tessaphon/desktop_ui/frame_guard.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/viewport_command.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/vst3_host/module.hpp"
#include "ui_settings.hpp"
#include "window_options.hpp"

namespace tessaphon::app {

namespace {

constexpr std::string_view kTarget = "tessaphon";

constexpr std::string_view kPreviousUnfinished =
    "The previous Tessaphon Nightly session did not finish normally. You can report a problem "
    "from About. No diagnostics have been sent.";
constexpr std::string_view kHealthUnavailable =
    "Tessaphon Nightly could not record session health in its private profile; abnormal-exit "
    "detection is unavailable.";

std::optional<std::string> join(const std::optional<std::string>& dir, std::string_view name) {
  if (!dir) return std::nullopt;
  return (std::filesystem::path(*dir) / name).string();
}

}  // namespace

App::App(desktop_ui::AppState state_in, std::optional<std::string> settings_dir_in,
         Switch no_prefs_in, Switch no_system_fonts_in, Switch wayland_in, Logger* logger_in)
    : state(std::move(state_in)),
      settings_dir(std::move(settings_dir_in)),
      no_prefs(no_prefs_in),
      no_system_fonts(no_system_fonts_in),
      wayland(wayland_in),
      logger(logger_in) {}

App::~App() = default;

std::string window_title_for(std::string_view session_name) {
  std::string title(session_name);
  title += " \u2014 ";
  title += identity_title(launch_identity());
  return title;
}

void save_ui_json(const std::optional<std::string>& settings_dir, Switch no_prefs,
                  const desktop_ui::UiState& state) {
  if (no_prefs == Switch::On || !settings_dir) return;
  const auto saved = save_ui_settings((std::filesystem::path(*settings_dir) / "ui.json").string(),
                                      state);
  if (!saved) log::warn(kTarget, "{}", saved.error());
}

void App::raw_input_hook(gui::Context& ctx, gui::RawInput& input) {
  expire_control_waiters(*this, ctx);
  desktop_ui::app_raw_input_hook(state, ctx, input);
}

void App::logic(gui::Context& ctx) {
  if (logger != nullptr) drain_realtime_records(*logger);
  expire_control_waiters(*this, ctx);
  if (control) drain_control_requests(*this, ctx);
  finish_screenshots(screenshots, screenshot_env(*this, ctx));
  desktop_ui::app_logic_guarded(state, ctx);

  std::vector<std::string> opens;
  opens.swap(state.queued_opens);
  for (const auto& path : opens) {
    if (path.empty()) continue;
    desktop_ui::open_path(state, path);
    ++session_generation;
  }

  if (state.quit_confirmed) ctx.send_viewport_cmd(gui::viewport_command::Close{});
  desktop_ui::fit_window_to_monitor(state, ctx);

  // The stored size follows the window while it is not maximised, so the size written at exit is
  // the last one the user chose.
  const gui::ViewportInfo viewport = ctx.viewport();
  const bool maximized = viewport.maximized.value_or(false);
  state.ui_state.window_maximized = maximized;
  if (!maximized && viewport.inner_rect) {
    const float zoom = ctx.zoom_factor();
    state.ui_state.window_size[0] =
        static_cast<float>(base::round_to_i64(viewport.inner_rect->width() * zoom));
    state.ui_state.window_size[1] =
        static_cast<float>(base::round_to_i64(viewport.inner_rect->height() * zoom));
  }
  state.ui_state.ui_scale = state.live_ui_scale;

  if (state.save_ui_requested) {
    state.save_ui_requested = false;
    save_ui_json(settings_dir, no_prefs, state.ui_state);
  }

  (void)state.engine.is_modified();

  std::string title = window_title_for(state.engine.session().name);
  if (title != window_title) {
    window_title = title;
    ctx.send_viewport_cmd(gui::viewport_command::Title{std::move(title)});
  }

  if (viewport.close_requested && !state.quit_confirmed) {
    if (desktop_ui::confirm_discard_changes(state, "app.quit")) {
      ctx.send_viewport_cmd(gui::viewport_command::CancelClose{});
      ctx.request_repaint();
    }
  }
}

void App::ui(gui::Context& ctx) {
  const bool delivered = desktop_ui::synthetic_input_pass_begins(state.synthetic_input, ctx);
  desktop_ui::app_frame_guarded(state, ctx);
  const std::size_t consumed =
      desktop_ui::synthetic_input_pass_ends(state.synthetic_input, ctx, delivered);
  if (consumed > 0) confirm_delivered_input(*this, consumed);
  answer_key_waiters(*this, ctx);
  request_screenshot_captures(screenshots, screenshot_env(*this, ctx));
}

void App::on_exit() {
  desktop_ui::final_autosave(state);
  save_ui_json(settings_dir, no_prefs, state.ui_state);
  if (logger != nullptr) drain_realtime_records(*logger);
  state.playback.reset();
  // The plug-ins went with playback; their modules are exited here, on the thread that entered
  // the ones it loaded. The updater has nothing to shut down until it exists.
  vst3_host::vst3_shutdown();
}

std::expected<std::unique_ptr<App>, std::string> create_app(gui::CreationContext& creation,
                                                           CreatorInputs inputs) {
  if (auto installed = desktop_ui::install_ui_runtime(creation.ctx, inputs.forced_x11);
      !installed)
    return std::unexpected(installed.error());

  // Threads that change what the UI shows wake the loop through this; it outlives the window.
  UiWakeHandle wake_ui = [waker = creation.ctx.waker()] { waker.wake(); };
  std::optional<playback::PlaybackHandle> playback;
  if (!inputs.no_audio)
    playback = playback::start_playback(inputs.engine.shared_session(), inputs.ui_state.audio, wake_ui);

  desktop_ui::AppState state =
      desktop_ui::new_app_state(std::move(inputs.engine), std::move(playback), dialog_hooks());
  state.nightly_profile_inactive = !selected_profile_root().has_value();
  state.system_fonts_allowed = inputs.no_system_fonts != Switch::On;
  state.autosave_dir = join(inputs.settings_dir, "Autosave");
  if (state.autosave_dir) state.recoverable_autosaves = engine::list_autosaves(*state.autosave_dir);
  state.presets_dir = join(inputs.settings_dir, "Presets");
  state.ui_state = inputs.ui_state;
  state.live_ui_scale = inputs.ui_state.ui_scale;

  auto app = std::make_unique<App>(std::move(state), std::move(inputs.settings_dir),
                                   inputs.no_prefs, inputs.no_system_fonts, inputs.wayland,
                                   inputs.logger);
  app->wake_ui = std::move(wake_ui);
  // The frame guard's autosave writes through the running store, as every other autosave does.
  app->state.write_autosave = [state = &app->state]() -> std::expected<void, std::string> {
    if (!state->autosave_dir) return std::unexpected(std::string("no settings folder to autosave into"));
    return desktop_ui::autosave_now(*state, std::filesystem::path(*state->autosave_dir));
  };
  if (inputs.control_port && !selected_profile_root())
    app->control = start_control_server(*inputs.control_port, app->wake_ui);

  if (inputs.previous_unfinished) {
    app->state.status_message = kPreviousUnfinished;
    if (inputs.notice_given) inputs.notice_given->store(true);
  } else if (inputs.health_unavailable) {
    app->state.status_message = kHealthUnavailable;
    if (inputs.notice_given) inputs.notice_given->store(false);
  }

  for (const auto& path : inputs.files) desktop_ui::open_path(app->state, path);
  return app;
}

}  // namespace tessaphon::app
