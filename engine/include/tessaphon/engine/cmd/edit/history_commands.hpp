#pragma once
// The edit commands that work on history rather than on the timeline: undo, redo, and going back
// to the edit selection before the last one that changed it.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {"undone": bool}; never refuses.
std::expected<Json, CommandError> edit_undo_command(Engine& engine, const Json& args);
// {"redone": bool}; never refuses.
std::expected<Json, CommandError> edit_redo_command(Engine& engine, const Json& args);
// {"selection": range}: the remembered range and those of its tracks that still exist.
std::expected<Json, CommandError> edit_restore_last_selection_command(Engine& engine, const Json& args);

// "no previous selection to restore".
std::optional<std::string> last_selection_available(const Engine& engine);

}  // namespace tessaphon::engine
