#pragma once
// Replacing the running UI state at run time: the "ui.set" command, which changes members by
// name, and the named window configurations, whole snapshots of the state that are stored,
// updated and restored. A new state is read and checked completely before it takes the place of
// the running one; a refusal changes nothing.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/app_state.hpp"

namespace tessaphon::desktop_ui {

// The commands the desktop serves itself: an answer or a refusal sentence, or nothing when the
// id is not one of them and the engine is to run it.
std::optional<std::expected<nlohmann::json, std::string>> run_ui_local_command(AppState& app, std::string_view id,
                                                                              const nlohmann::json& args);

// "ui.set": every member of `params` replaces the member of that name; {"ui": the new state}.
std::expected<nlohmann::json, std::string> set_ui_state(AppState& app, const nlohmann::json& params);

// A window configuration's stored state: the running state without its configurations, at
// layout version 1.
nlohmann::json window_configuration_snapshot(const UiState& state);

// Appends "Configuration {n}" holding a snapshot of the running state, unchecked (the list
// panel's button; the commands check the layouts first).
void add_window_configuration(UiState& state);
void remove_window_configuration(UiState& state, std::size_t index);

// Puts a stored state in place of the running one, keeping the running preferences, the
// configurations list and the undo depth; the configuration list stays open.
std::expected<void, std::string> restore_window_configuration(AppState& app, const nlohmann::json& saved);

// The list panel's restore of the configuration at `index`; a failure goes to the status line.
void restore_window_configuration_at(AppState& app, std::size_t index);

// While automatic update is on and a configuration exists, refreshes the last configuration from
// the running state, at most once every 2 seconds of the toolkit's input clock `now`.
void auto_update_window_configuration(AppState& app, double now);

}  // namespace tessaphon::desktop_ui
