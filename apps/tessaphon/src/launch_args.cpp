#include "launch_args.hpp"

#include "env.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/control_args/control_server_args.hpp"

namespace tessaphon::app {

namespace {

#if defined(__linux__)
constexpr std::string_view kBuildOs = "linux";
#else
#error "unsupported operating system"
#endif

#if defined(__x86_64__)
constexpr std::string_view kBuildArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kBuildArch = "aarch64";
#else
#error "unsupported processor architecture"
#endif

// A launcher may add a process serial number argument such as "-psn_0_12345".
bool is_launcher_argument(const std::string& arg) {
  return arg.starts_with("-psn_") && base::is_valid_utf8(arg);
}

}  // namespace

const std::string& version_text() {
  static const std::string text = std::string(package_version) + " (" + std::string(kBuildOs) +
                                  " " + std::string(kBuildArch) + ")";
  return text;
}

cli::Command build_cli(bool nightly_profile_active) {
  cli::Command command{std::string(program_name)};
  command.arg(cli::Arg::positional("files", "FILES")
                  .with_multiple_values()
                  .with_help("Sessions, audio and MIDI files to open. Put `--` before a name that "
                             "starts with `-`"));
  command.arg(cli::Arg::flag("demo", "demo")
                  .with_visible_alias("sample")
                  .with_help("Start with the demo session"));
  command.arg(cli::Arg::flag("no_audio", "no-audio").with_help("Don't open an audio device"));
  control_args::ControlServerArgs::augment(command);
  command.about("Opens Tessaphon with the given files");
  command.version(version_text());
  command.after_help(environment_help());
  command.map_args(control_args::ignore_blank_env);
  // A nightly run is started with file names only and never runs the control server.
  if (nightly_profile_active)
    command.mut_arg(control_args::ControlServerArgs::control_id,
                    [](cli::Arg& arg) { arg.env.reset(); });
  return command;
}

std::expected<LaunchArgs, cli::Error> parse_launch_args(cli::Command command,
                                                        std::vector<std::string> args) {
  std::vector<std::string> kept;
  kept.reserve(args.size());
  bool after_separator = false;
  for (std::string& arg : args) {
    if (!after_separator && arg == "--") after_separator = true;
    if (!after_separator && is_launcher_argument(arg)) continue;
    kept.push_back(std::move(arg));
  }

  std::vector<std::string> argv;
  argv.reserve(kept.size() + 1);
  argv.emplace_back(program_name);
  argv.insert(argv.end(), kept.begin(), kept.end());
  auto matches = command.parse(argv);
  if (!matches)
    return std::unexpected(
        control_args::attribute_env_errors(std::move(matches.error()), command, kept));

  LaunchArgs launch;
  launch.files = matches->values("files");
  launch.demo = matches->contains("demo");
  launch.no_audio = matches->contains("no_audio");
  const auto control = control_args::ControlServerArgs::from_matches(*matches);
  auto port = control_args::resolve_control_port(control.control, control.control_source, command);
  if (!port) return std::unexpected(std::move(port.error()));
  launch.control_port = *port;
  return launch;
}

}  // namespace tessaphon::app
