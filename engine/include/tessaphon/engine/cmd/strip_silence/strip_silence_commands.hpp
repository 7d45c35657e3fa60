#pragma once
// Strip Silence: apply (strip, extract or separate) and preview (the regions Strip would keep).
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_strip_silence_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_strip_silence_preview_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
