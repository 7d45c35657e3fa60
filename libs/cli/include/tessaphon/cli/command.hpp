#pragma once
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/cli/arg.hpp"
#include "tessaphon/cli/error.hpp"
#include "tessaphon/cli/matches.hpp"

namespace tessaphon::cli {

// A command: its texts and arguments, with -h/--help (and -V/--version once a version is set)
// added by the parser. Options may stand before, between or after positionals; "--" ends
// option parsing; an option given twice is an error.
class Command {
 public:
  explicit Command(std::string name);

  Command& about(std::string text);
  Command& version(std::string text);
  // Text shown after the option list.
  Command& after_help(std::string text);
  Command& arg(Arg arg);
  // Replaces every argument by `fn(argument)`.
  Command& map_args(const std::function<Arg(Arg)>& fn);
  // Lets `fn` change the argument `id`; nothing happens when there is none.
  Command& mut_arg(std::string_view id, const std::function<void(Arg&)>& fn);

  const std::string& name() const { return name_; }
  const std::string& version() const { return version_; }
  const std::vector<Arg>& args() const { return args_; }
  const Arg* find(std::string_view id) const;

  // "Usage: <name> [OPTIONS] [FILES]..."
  std::string usage() const;
  std::string help() const;
  // "<name> <version>\n"
  std::string version_line() const;

  // Matches `args` against the command. `args[0]` is the program's path and is skipped: usage
  // and messages always show `name()`. Environment bindings fill the options left out.
  std::expected<Matches, Error> parse(std::span<const std::string> args) const;

 private:
  std::string name_;
  std::string about_;
  std::string version_;
  std::string after_help_;
  std::vector<Arg> args_;
};

}  // namespace tessaphon::cli
