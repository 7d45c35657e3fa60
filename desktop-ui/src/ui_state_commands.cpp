#include "tessaphon/desktop_ui/ui_state_commands.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_area.hpp"
#include "tessaphon/desktop_ui/docking/dock_request.hpp"
#include "tessaphon/desktop_ui/docking/layout_rules.hpp"
#include "tessaphon/desktop_ui/frame_guard.hpp"
#include "tessaphon/desktop_ui/ui_state_json.hpp"
#include "tessaphon/desktop_ui/ui_state_value.hpp"
#include "tessaphon/engine/core/undo.hpp"

namespace tessaphon::desktop_ui {

namespace {

using Json = nlohmann::json;
using Answer = std::expected<Json, std::string>;

constexpr std::uint64_t kMaxUndoLevels = 64;
constexpr std::size_t kMaxRecentSessions = 10;
constexpr double kAutoUpdateSeconds = 2.0;

std::uint64_t bounded_undo_levels(std::uint64_t levels) { return std::clamp<std::uint64_t>(levels, 1, kMaxUndoLevels); }

// Both layouts by their windows' rules; the first refusal sentence.
std::optional<std::string> check_layouts(const UiState& state) {
  if (auto broken = docking::check_dock_layout(state.docking)) return broken;
  return docking::check_mix_layout(state.mix_docking);
}

std::string snapshot_text(const UiState& state) {
  return window_configuration_snapshot(state).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Answer configuration_count(const UiState& state) { return Json{{"configurations", state.configurations.size()}}; }

Answer new_configuration(AppState& app) {
  if (auto broken = check_layouts(app.ui_state)) return std::unexpected(std::move(*broken));
  add_window_configuration(app.ui_state);
  return configuration_count(app.ui_state);
}

Answer update_configuration(AppState& app) {
  if (auto broken = check_layouts(app.ui_state)) return std::unexpected(std::move(*broken));
  if (app.ui_state.configurations.empty()) add_window_configuration(app.ui_state);
  else app.ui_state.configurations.back().document = snapshot_text(app.ui_state);
  return configuration_count(app.ui_state);
}

// A show toggle: set from a boolean "value" when given, else inverted.
Answer toggle(bool& flag, const Json& args) {
  const auto it = args.is_object() ? args.find("value") : args.end();
  if (args.is_object() && it != args.end() && it->is_boolean()) flag = it->get<bool>();
  else flag = !flag;
  return Json{{"value", flag}};
}

// Puts `next` in place of the running state; the undo depth takes effect at once.
void swap_in(AppState& app, UiState next) {
  docking::repaint_if_layouts_changed(app, next);
  app.ui_state = std::move(next);
  app.ui_state.undo_levels = bounded_undo_levels(app.ui_state.undo_levels);
  engine::set_undo_levels(app.engine, app.ui_state.undo_levels);
}

}  // namespace

Json window_configuration_snapshot(const UiState& state) {
  UiState copy = state;
  copy.configurations.clear();
  copy.docking_version = kDockingVersion;
  return ui_state_to_value(copy);
}

void add_window_configuration(UiState& state) {
  const std::string name = fmt::format("Configuration {}", state.configurations.size() + 1);
  state.configurations.push_back({name, snapshot_text(state)});
}

void remove_window_configuration(UiState& state, std::size_t index) {
  if (index < state.configurations.size()) state.configurations.erase(state.configurations.begin() + static_cast<std::ptrdiff_t>(index));
}

std::expected<Json, std::string> set_ui_state(AppState& app, const Json& params) {
  Json value = ui_state_to_value(app.ui_state);
  if (params.is_object())
    for (const auto& [key, member] : params.items()) value[key] = member;
  auto next = read_ui_state(value);
  if (!next) return std::unexpected("bad ui state: " + next.error());
  if (auto broken = check_layouts(*next)) return std::unexpected(std::move(*broken));
  const bool preferences_were_open = app.ui_state.show_preferences;
  swap_in(app, std::move(*next));
  if (app.ui_state.recent_sessions.size() > kMaxRecentSessions) app.ui_state.recent_sessions.resize(kMaxRecentSessions);
  // The Preferences window keeps no editing state of its own yet, so closing it through the
  // state has nothing further to reset.
  (void)preferences_were_open;
  return Json{{"ui", ui_state_to_value(app.ui_state)}};
}

std::expected<void, std::string> restore_window_configuration(AppState& app, const Json& saved) {
  Json copy = saved;
  docking::migrate_docking_version(copy);
  auto next = read_ui_state(copy);
  if (!next) return std::unexpected(std::move(next.error()));
  if (auto broken = check_layouts(*next)) return std::unexpected(std::move(*broken));
  const UiState& running = app.ui_state;
  next->configurations = running.configurations;
  next->show_preferences = running.show_preferences;
  next->preferences_window_pos = running.preferences_window_pos;
  next->reduce_visual_effects = running.reduce_visual_effects;
  next->theme = running.theme;
  next->language = running.language;
  next->preferences_page = running.preferences_page;
  next->sends_default = running.sends_default;
  next->undo_levels = running.undo_levels;
  next->show_configurations = true;
  swap_in(app, std::move(*next));
  return {};
}

void restore_window_configuration_at(AppState& app, std::size_t index) {
  if (index >= app.ui_state.configurations.size()) return;
  const Json saved = Json::parse(app.ui_state.configurations[index].document, nullptr, false);
  auto restored = restore_window_configuration(app, saved.is_discarded() ? Json(nullptr) : saved);
  if (!restored)
    app.ui_state.status = tr_ui_format("Window configuration could not be restored: {error}", {{"error", restored.error()}});
}

void auto_update_window_configuration(AppState& app, double now) {
  if (!app.configuration_auto_update || app.ui_state.configurations.empty()) return;
  if (now - app.last_configuration_update < kAutoUpdateSeconds) return;
  app.last_configuration_update = now;
  (void)update_configuration(app);
}

std::optional<std::expected<Json, std::string>> run_ui_local_command(AppState& app, std::string_view id,
                                                                    const Json& args) {
  if (id == "ui.set") return set_ui_state(app, args);
  if (id == "ui.dock" || id == "ui.dock.reset") return docking::run_dock_command(app, id, args);
  if (id == "window.config_new") return new_configuration(app);
  if (id == "window.config_update") return update_configuration(app);
  if (id == "window.config_auto_update") return toggle(app.configuration_auto_update, args);
  if (id == "window.configurations") return toggle(app.ui_state.show_configurations, args);
  if (id == "window.arrange_tile" || id == "window.arrange_tile_h" || id == "window.arrange_tile_v" ||
      id == "window.arrange_cascade") {
    if (auto refused = docking::cascade_floating_windows(app))
      return std::unexpected(tr_ui_format("Panel windows could not be arranged: {error}", {{"error", *refused}}));
    return Json::object();
  }
  return std::nullopt;
}

}  // namespace tessaphon::desktop_ui
