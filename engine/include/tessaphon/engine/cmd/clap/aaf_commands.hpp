#pragma once
// The AAF preview: the analysis of an AAF file and its media folder, without touching the session.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> file_preview_aaf_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
