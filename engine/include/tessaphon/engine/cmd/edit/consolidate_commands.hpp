#pragma once
// Consolidate: everything in the range of each track becomes one clip (MIDI merged, audio rendered).
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_consolidate_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
