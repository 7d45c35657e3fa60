#pragma once
// The application object that the event loop drives, what start-up hands its creator, and the
// hooks that run every frame and once at exit.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control_input.hpp"
#include "control_server.hpp"
#include "logging.hpp"
#include "screenshots.hpp"
#include "switch.hpp"
#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/gui/app.hpp"

namespace tessaphon::app {

// Shared between start-up and the application: whether a nightly notice was put up.
using NoticeFlag = std::shared_ptr<std::atomic<bool>>;

struct CreatorInputs {
  engine::Engine engine;
  desktop_ui::UiState ui_state;
  std::vector<std::string> files;
  std::optional<std::string> settings_dir;
  Switch no_prefs = Switch::Unset;
  Switch no_system_fonts = Switch::Unset;
  Switch wayland = Switch::Unset;
  NoticeFlag notice_given;
  Logger* logger = nullptr;
  std::optional<std::uint16_t> control_port;
  bool forced_x11 = false;
  bool no_audio = false;
  bool previous_unfinished = false;
  bool health_unavailable = false;
};

class App final : public gui::App {
 public:
  App(desktop_ui::AppState state, std::optional<std::string> settings_dir, Switch no_prefs,
      Switch no_system_fonts, Switch wayland, Logger* logger);
  ~App() override;

  void raw_input_hook(gui::Context& ctx, gui::RawInput& input) override;
  void logic(gui::Context& ctx) override;
  void ui(gui::Context& ctx) override;
  // The toolkit's own storage is not used; ui.json is written by the logic and exit hooks.
  void save() override {}
  void on_exit() override;

  desktop_ui::AppState state;
  std::optional<std::string> settings_dir;
  Switch no_prefs;
  Switch no_system_fonts;
  Switch wayland;
  Logger* logger;
  // The control server's requests, drained once per frame; none without a server.
  std::optional<ControlReceiver> control;
  // Requests answered once their scripted input or keys reached a pass.
  ControlWaiters waiters;
  // Wakes the event loop from any thread, before, during and after the window; set by
  // `create_app`, empty otherwise.
  UiWakeHandle wake_ui;
  // `ui.screenshot` requests waiting for their capture or image.
  ScreenshotQueue screenshots;
  // Counts the sessions opened in place of the current one.
  std::uint64_t session_generation = 0;
  // The title last sent to the window.
  std::optional<std::string> window_title;
};

// Builds the application once the window and its context exist.
std::expected<std::unique_ptr<App>, std::string> create_app(gui::CreationContext& creation,
                                                           CreatorInputs inputs);


// Writes ui.json unless preferences are off or there is no settings folder; failures are logged.
void save_ui_json(const std::optional<std::string>& settings_dir, Switch no_prefs,
                  const desktop_ui::UiState& state);

// The window title: the session's name, " — " and the launch identity's title.
std::string window_title_for(std::string_view session_name);

}  // namespace tessaphon::app
