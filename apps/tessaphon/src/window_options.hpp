#pragma once
// The main window's options at start-up: title, application identifier, size and icon.
#include <string_view>

#include "launch_profile.hpp"
#include "tessaphon/desktop_ui/ui_state.hpp"
#include "tessaphon/gui/native_options.hpp"

namespace tessaphon::app {

// "Tessaphon", or "Tessaphon Nightly" for the nightly launch identity.
std::string_view identity_title(LaunchIdentity identity);

// The stored window size when it is usable (finite, at least 960 x 600, each side kept to at
// most 16384), otherwise 1600 x 1000.
gui::Vec2 initial_window_size(const desktop_ui::UiState& state);

// The options of the main window; a built-in icon that does not decode is logged and left out.
gui::NativeOptions native_window_options(LaunchIdentity identity, const desktop_ui::UiState& state);

}  // namespace tessaphon::app
