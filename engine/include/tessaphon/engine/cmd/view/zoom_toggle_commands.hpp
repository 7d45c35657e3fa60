#pragma once
// Zoom Toggle: switches the Edit window between the user's own view and one fitted to the edit
// selection and the selected tracks, and back. Both commands only touch view fields of the edit
// state and of the tracks, and never refuse.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {width_px?: 1200, height_px?: 600}: on gives {"on": true}, off (restoring the remembered view)
// {"on": false}.
std::expected<Json, CommandError> zoom_toggle_command(Engine& engine, const Json& params);

// Forgets the remembered view without restoring it: {"on": false, "canceled": whether there was one}.
std::expected<Json, CommandError> zoom_toggle_cancel_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
