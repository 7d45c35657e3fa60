#pragma once
// The settings document: the text ui.json holds for a `UiState`, and the reading of a record from
// a parsed JSON value (the settings file, a stored window configuration, a "ui.set" request).
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/ui_state.hpp"

namespace tessaphon::desktop_ui {

// All members in their order, pretty-printed, no line break after the final brace.
// "docking_version" is written as 1, "plugin_windows" and "status" empty, whatever the record
// holds. Fails only on a text that is not valid UTF-8, which could not be read back.
std::expected<std::string, std::string> write_ui_state(const UiState& state);

// From an object (members by name, others skipped) or an array (members by position); absent
// members keep their defaults, except "docking_version", which reads as 0. The first refused
// value fails the whole read with its sentence.
std::expected<UiState, std::string> read_ui_state(const nlohmann::json& value);

}  // namespace tessaphon::desktop_ui
