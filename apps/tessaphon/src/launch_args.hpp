#pragma once
// The program's command line.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/cli/command.hpp"

namespace tessaphon::app {

inline constexpr std::string_view program_name = "tessaphon";
inline constexpr std::string_view package_version = "0.21.0";

struct LaunchArgs {
  std::vector<std::string> files;  // byte strings, in command-line order, need not be UTF-8
  bool demo = false;
  bool no_audio = false;
  std::optional<std::uint16_t> control_port;  // start the control server on 127.0.0.1 here
  friend bool operator==(const LaunchArgs&, const LaunchArgs&) = default;
};

// "0.21.0 (linux x86_64)": the version with the system and processor the program was built
// for. Formatted once; safe to call from any thread.
const std::string& version_text();

// The command definition. TESSAPHON_CONTROL_PORT is read now; with a nightly profile active it
// is neither read nor shown.
cli::Command build_cli(bool nightly_profile_active);

// Matches `args` (the process arguments after the program path) against `command`. Help and
// version requests come back as errors of their own kinds; nothing is printed here.
std::expected<LaunchArgs, cli::Error> parse_launch_args(cli::Command command,
                                                        std::vector<std::string> args);

}  // namespace tessaphon::app
