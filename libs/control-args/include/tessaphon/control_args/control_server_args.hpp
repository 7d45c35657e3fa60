#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/cli/command.hpp"
#include "tessaphon/control_args/control_address.hpp"

namespace tessaphon::control_args {

// The variable that the control server and its client both read, so one exported value points
// them at the same port.
inline constexpr std::string_view control_port_variable = "TESSAPHON_CONTROL_PORT";

// The control server's argument group: `--control <PORT>` with its environment fallback.
struct ControlServerArgs {
  static constexpr std::string_view group_id = "ControlServerArgs";
  static constexpr std::string_view control_id = "control";

  std::optional<ControlAddress> control;
  cli::ValueSource control_source = cli::ValueSource::CommandLine;  // meaningful with `control`

  // The `control` argument; its environment binding reads the variable now.
  static cli::Arg control_arg();
  static cli::Command& augment(cli::Command& command);
  // The group's values from a successful parse of a command that `augment` built.
  static ControlServerArgs from_matches(const cli::Matches& matches);

  friend bool operator==(const ControlServerArgs&, const ControlServerArgs&) = default;
};

// Drops the argument's environment binding when the variable is set to a blank value, so a
// blank variable counts as unset (no fallback, nothing shown in help).
cli::Arg ignore_blank_env(cli::Arg arg);

// Makes an error whose value came from an environment variable name the variable instead of
// the option. `args` is the argument list as matched, without the program name.
cli::Error attribute_env_errors(cli::Error error, const cli::Command& command,
                                std::span<const std::string> args);

// The port the server binds on 127.0.0.1, or nothing for no server. Another host is refused
// when it came from the command line and ignored with a warning when it came from the variable.
std::expected<std::optional<std::uint16_t>, cli::Error> resolve_control_port(
    const std::optional<ControlAddress>& address, cli::ValueSource source,
    const cli::Command& command);

}  // namespace tessaphon::control_args
