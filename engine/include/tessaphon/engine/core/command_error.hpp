#pragma once
#include <cstdint>
#include <string>

namespace tessaphon::engine {

// Why a command failed. Each kind has one display form; `command` is the dotted identifier for
// the kinds that show it, `text` the reason or message.
struct CommandError {
  enum class Kind : std::uint8_t {
    UnknownCommand,  // "unknown command `{command}`"
    NotAvailable,    // "`{command}` is not available: {text}"
    BadParameters,   // "bad parameters for `{command}`: {text}"
    Message,         // the text alone
    Failed,          // the text alone (file operations and the like)
    Unsupported,     // "unsupported: {text}"
    Internal,        // "internal error in `{command}`: {text}"
  };
  Kind kind = Kind::Message;
  std::string command;
  std::string text;

  static CommandError unknown_command(std::string command);
  static CommandError not_available(std::string command, std::string reason);
  static CommandError bad_parameters(std::string command, std::string message);
  static CommandError message(std::string text);
  static CommandError failed(std::string text);
  static CommandError unsupported(std::string text);
  static CommandError internal(std::string command, std::string message);

  friend bool operator==(const CommandError&, const CommandError&) = default;
};

// The sentence the caller shows.
std::string to_text(const CommandError& error);

}  // namespace tessaphon::engine
