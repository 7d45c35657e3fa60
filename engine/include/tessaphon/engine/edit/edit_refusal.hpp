#pragma once
// The refusal of an edit command: the engine's bad-parameters failure naming the command, shown
// as "bad parameters for `{name}`: {message}". The core's own refusals are plain sentences that
// handlers wrap with these.
#include <string>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"

namespace tessaphon::engine {

CommandError command_error(std::string_view command, std::string_view message);
CommandError command_error_owned(std::string_view command, std::string message);

}  // namespace tessaphon::engine
