#pragma once
// The one entry through which the menus, shortcuts and control clients run a command: the few
// commands the app shell serves itself, everything else through the engine.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"
#include "tessaphon/desktop_ui/app_state.hpp"

namespace tessaphon::desktop_ui {

// Runs `id` with `args`; gives the command's result or its refusal sentence, unchanged.
std::expected<engine::Json, std::string> dispatch_ui_command(AppState& state, std::string_view id,
                                                             const engine::Json& args);

// The menu rows the desktop serves besides the catalogue, searched by menu look-ups.
std::vector<engine::MenuPair> zodivovori_menu_entries();

}  // namespace tessaphon::desktop_ui
