#include "tessaphon/control_args/control_server_args.hpp"

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::control_args {

cli::Arg ControlServerArgs::control_arg() {
  return cli::Arg::option(std::string(control_id), "control", "PORT")
      .with_help(
          "Start the localhost JSON-lines control server on this port (0 picks a free port and "
          "prints it)")
      .with_env(std::string(control_port_variable))
      // "-1" must reach the address rule and be refused there, not be taken for an option.
      .with_negative_numbers()
      .with_value_rule([](std::string_view value) -> std::expected<void, std::string> {
        if (auto parsed = parse_control_address(value); !parsed)
          return std::unexpected(std::string(parsed.error().message()));
        return {};
      });
}

cli::Command& ControlServerArgs::augment(cli::Command& command) {
  return command.arg(control_arg());
}

ControlServerArgs ControlServerArgs::from_matches(const cli::Matches& matches) {
  ControlServerArgs group;
  if (const std::optional<std::string> value = matches.value(control_id)) {
    if (auto parsed = parse_control_address(*value)) {
      group.control = std::move(*parsed);
      group.control_source = matches.source(control_id).value_or(cli::ValueSource::CommandLine);
    }
  }
  return group;
}

cli::Arg ignore_blank_env(cli::Arg arg) {
  if (!arg.env || arg.env->name.find('\0') != std::string::npos) return arg;
  const std::optional<std::string> value = base::env_bytes(arg.env->name.c_str());
  if (!value || !base::is_valid_utf8(*value)) return arg;
  if (base::trim_unicode_whitespace(*value).empty()) arg.env.reset();
  return arg;
}

namespace {

// True when the command line itself holds `--<long_name>` or `--<long_name>=…`.
bool given_on_command_line(std::string_view long_name, std::span<const std::string> args) {
  const std::string flag = "--" + std::string(long_name);
  for (const std::string& word : args) {
    if (!base::is_valid_utf8(word)) continue;
    if (word == flag || word.starts_with(flag + "=")) return true;
  }
  return false;
}

}  // namespace

cli::Error attribute_env_errors(cli::Error error, const cli::Command& command,
                                std::span<const std::string> args) {
  for (const cli::ContextKind kind : {cli::ContextKind::InvalidArg, cli::ContextKind::PriorArg}) {
    std::string* text = error.find(kind);
    if (text == nullptr) continue;
    const cli::Arg* named = nullptr;
    for (const cli::Arg& arg : command.args())
      if (arg.display() == *text) {
        named = &arg;
        break;
      }
    if (named == nullptr || named->long_name.empty() || !named->env) continue;
    if (given_on_command_line(named->long_name, args)) continue;
    *text = base::to_utf8_lossy(named->env->name);
  }
  return error;
}

std::expected<std::optional<std::uint16_t>, cli::Error> resolve_control_port(
    const std::optional<ControlAddress>& address, cli::ValueSource source,
    const cli::Command& command) {
  if (!address) return std::nullopt;
  if (!address->host || is_loopback_host(*address->host)) return address->port;
  if (source == cli::ValueSource::Environment) {
    log::warn("tessaphon::launch_args",
              "{}={} names another host, so no control server starts: it listens on 127.0.0.1 only",
              control_port_variable, to_string(*address));
    return std::nullopt;
  }
  const cli::Arg* control = command.find(ControlServerArgs::control_id);
  return std::unexpected(
      cli::Error{cli::ErrorKind::ValueValidation,
                 {{cli::ContextKind::InvalidArg,
                   control ? control->display() : ControlServerArgs::control_arg().display()},
                  {cli::ContextKind::InvalidValue, to_string(*address)},
                  {cli::ContextKind::Suggested,
                   "the control server listens on 127.0.0.1 only: give a port, or host:port with a "
                   "loopback host (127.0.0.1, "
                   "localhost)"},
                  {cli::ContextKind::Usage, command.usage()}},
                 {}});
}

}  // namespace tessaphon::control_args
