#pragma once
// The Options and Setup family: the session's on/off options, setup windows whose settings live
// in the edit state's store, and the import of another session's tracks.
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/engine/catalog/command_catalog.hpp"

namespace tessaphon::engine {

using SetupOutcome = std::expected<Json, CommandError>;

// A peripheral setting's name as it appears in its key: ASCII letters, digits, "-", "." and "_"
// only, at most 64 of them; empty when nothing survives.
std::string clean_peripheral_name(std::string_view name);

SetupOutcome setup_peripherals_command(Engine& engine, const Json& params);
SetupOutcome setup_keyboard_shortcuts_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
