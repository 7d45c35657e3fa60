#pragma once
// The commands the desktop serves itself (windows, dialogs, panels), as the command listing
// shows them beside the engine's catalogue.
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessaphon::app {

struct UiCommandRow {
  std::string_view id;
  std::string_view label;
  std::string_view menu;  // "Window > Mix" style; empty when the command has no menu item
  std::optional<std::string_view> shortcut;
};

std::span<const UiCommandRow> ui_command_table();

// Appends one listing entry per row, in table order, to `entries` (an array). With a filter, a
// row is kept when its id, or else its label, contains the filter once A to Z are lower-cased
// (the filter is lower-cased the same way).
void append_ui_command_entries(nlohmann::json& entries, std::optional<std::string_view> filter);

}  // namespace tessaphon::app
