#pragma once
// The running UI state as a JSON value: what "ui.set" starts from and answers with, and what a
// window configuration stores.
#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/ui_state.hpp"

namespace tessaphon::desktop_ui {

// One object with all members, each in its stored form and taken unchanged: unlike the settings
// file, it keeps the status text, the open plug-in windows and the layout version it holds. A
// float that is not finite becomes null.
nlohmann::json ui_state_to_value(const UiState& state);

}  // namespace tessaphon::desktop_ui
