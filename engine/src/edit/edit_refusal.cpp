#include "tessaphon/engine/edit/edit_refusal.hpp"

#include <utility>

namespace tessaphon::engine {

CommandError command_error(std::string_view command, std::string_view message) {
  return CommandError::bad_parameters(std::string(command), std::string(message));
}

CommandError command_error_owned(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

}  // namespace tessaphon::engine
