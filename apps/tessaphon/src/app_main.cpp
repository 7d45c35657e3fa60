#include "app_main.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app.hpp"
#include "app_version.hpp"
#include "env.hpp"
#include "launch_args.hpp"
#include "launch_profile.hpp"
#include "logging.hpp"
#include "nightly_session.hpp"
#include "settings_dir.hpp"
#include "switch.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/demo/demo_session.hpp"
#include "tessaphon/gui/run.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/tssn/session.hpp"
#include "ui_settings.hpp"
#include "window_options.hpp"

namespace tessaphon::app {

namespace {

constexpr std::string_view kTarget = "tessaphon";

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void report_launch_error(std::string_view message) {
  std::string line = "Tessaphon launch profile: ";
  line += message;
  line += '\n';
  write_all(STDERR_FILENO, line);
}

// Where the log goes once the settings folder is known; needs the logger handle.
void open_log(Logger& logger, const std::optional<std::string>& settings_dir, Switch no_prefs) {
  if (no_prefs == Switch::On) {
    log_to_stderr_only(logger);
    return;
  }
  if (!settings_dir) {
    log_to_stderr_only(logger);
    log::warn(kTarget,
              "no log file: no settings directory (profile override is empty or platform "
              "configuration is unavailable)");
    return;
  }
  const auto opened = open_log_file(logger, std::filesystem::path(*settings_dir) / "logs");
  if (!opened)
    log::warn(kTarget, "no log file: {}", opened.error());
  else
    log::info(kTarget, "log file {}", opened->string());
}

}  // namespace

int app_main(std::vector<std::string> args) {
  // The launch protocol comes first, before logging: its messages go to standard error only.
  auto plan = run_launch_protocol(std::move(args));
  if (!plan) {
    report_launch_error(plan.error());
    return 2;
  }
  set_app_version(package_version);

  const auto filter = log_filter_from_env();
  Logger* logger = init_logging(filter ? std::optional<std::string_view>(*filter) : std::nullopt);

  auto launch = parse_launch_args(build_cli(selected_profile_root().has_value()),
                                  std::move(plan->args));
  if (!launch) {
    const auto& error = launch.error();
    write_all(error.use_stderr() ? STDERR_FILENO : STDOUT_FILENO, error.render());
    return error.exit_code();
  }

  const std::optional<std::string> settings_dir = resolve_settings_dir();
  const Switch no_prefs = read_env_switch(no_prefs_variable);
  const Switch no_system_fonts = read_env_switch(no_system_fonts_variable);
  const Switch wayland = read_env_switch(wayland_variable);

  log::info(kTarget, "Tessaphon {}", version_text());
  if (logger != nullptr) open_log(*logger, settings_dir, no_prefs);

  engine::Engine engine = engine::engine_new(launch->demo ? engine::build_demo_session() : tssn::new_session());

  desktop_ui::UiState ui_state;
  if (no_prefs != Switch::On && settings_dir) {
    const auto path = (std::filesystem::path(*settings_dir) / "ui.json").string();
    auto stored = load_ui_settings(path, true);
    if (!stored)
      log::warn(kTarget, "{}", stored.error());
    else if (stored->has_value())
      ui_state = std::move(**stored);
  }

  gui::NativeOptions options = native_window_options(launch_identity(), ui_state);
  const auto display = base::env_bytes("DISPLAY");
  const bool forced_x11 = display && !display->empty() && wayland != Switch::On;
  options.force_x11 = forced_x11;

  NightlySessionHolder holder;
  bool previous_unfinished = false;
  bool health_unavailable = false;
  auto health = check_nightly_session(selected_profile_root(), package_version, std::nullopt);
  if (!health) {
    log::warn(kTarget, "Nightly session health is unavailable: {}", health.error());
    health_unavailable = true;
  } else {
    previous_unfinished = health->state && health->state->previous_unfinished;
    health_unavailable = health->health_unavailable;
    std::lock_guard lock(holder.mutex);
    holder.state = std::move(health->state);
  }
  const NoticeFlag notice_given = std::make_shared<std::atomic<bool>>(false);

  CreatorInputs inputs{.engine = std::move(engine)};
  inputs.ui_state = std::move(ui_state);
  inputs.files = std::move(launch->files);
  inputs.settings_dir = settings_dir;
  inputs.no_prefs = no_prefs;
  inputs.no_system_fonts = no_system_fonts;
  inputs.wayland = wayland;
  inputs.notice_given = notice_given;
  inputs.logger = logger;
  inputs.control_port = launch->control_port;
  inputs.forced_x11 = forced_x11;
  inputs.no_audio = launch->no_audio;
  inputs.previous_unfinished = previous_unfinished;
  inputs.health_unavailable = health_unavailable;

  auto result = gui::run_native(
      identity_title(launch_identity()), std::move(options),
      [inputs = std::move(inputs)](gui::CreationContext& creation) mutable
      -> std::expected<std::unique_ptr<gui::App>, std::string> {
        auto app = create_app(creation, std::move(inputs));
        if (!app) return std::unexpected(app.error());
        return std::unique_ptr<gui::App>(std::move(*app));
      });

  finish_nightly_session(holder, notice_given->load());
  if (logger != nullptr) drain_realtime_records(*logger);
  if (!result) {
    write_all(STDERR_FILENO, "Error: " + result.error().debug_description() + "\n");
    return 1;
  }
  return 0;
}

int run_process(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return app_main(std::move(args));
}

}  // namespace tessaphon::app
