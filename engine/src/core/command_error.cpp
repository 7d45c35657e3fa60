#include "tessaphon/engine/core/command_error.hpp"

#include <utility>

namespace tessaphon::engine {

CommandError CommandError::unknown_command(std::string command) {
  return {Kind::UnknownCommand, std::move(command), {}};
}
CommandError CommandError::not_available(std::string command, std::string reason) {
  return {Kind::NotAvailable, std::move(command), std::move(reason)};
}
CommandError CommandError::bad_parameters(std::string command, std::string message) {
  return {Kind::BadParameters, std::move(command), std::move(message)};
}
CommandError CommandError::message(std::string text) { return {Kind::Message, {}, std::move(text)}; }
CommandError CommandError::failed(std::string text) { return {Kind::Failed, {}, std::move(text)}; }
CommandError CommandError::unsupported(std::string text) {
  return {Kind::Unsupported, {}, std::move(text)};
}
CommandError CommandError::internal(std::string command, std::string message) {
  return {Kind::Internal, std::move(command), std::move(message)};
}

std::string to_text(const CommandError& error) {
  switch (error.kind) {
    case CommandError::Kind::UnknownCommand:
      return "unknown command `" + error.command + "`";
    case CommandError::Kind::NotAvailable:
      return "`" + error.command + "` is not available: " + error.text;
    case CommandError::Kind::BadParameters:
      return "bad parameters for `" + error.command + "`: " + error.text;
    case CommandError::Kind::Message:
    case CommandError::Kind::Failed:
      return error.text;
    case CommandError::Kind::Unsupported:
      return "unsupported: " + error.text;
    case CommandError::Kind::Internal:
      return "internal error in `" + error.command + "`: " + error.text;
  }
  return error.text;
}

}  // namespace tessaphon::engine
