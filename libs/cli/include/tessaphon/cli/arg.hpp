#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::cli {

// Checks one value; the error is the reason shown after "invalid value '…' for '…': ".
using ValueRule = std::function<std::expected<void, std::string>(std::string_view value)>;

enum class ArgKind : std::uint8_t { Positional, Flag, Option };

// An environment variable that stands in for an option the command line leaves out. `value`
// holds the variable's bytes as they were when the binding was made (nothing when unset), so
// a later change of the environment is not seen.
struct EnvBinding {
  std::string name;
  std::optional<std::string> value;
  friend bool operator==(const EnvBinding&, const EnvBinding&) = default;
};

// One argument of a command. Positionals collect raw bytes (file names need not be UTF-8);
// option values must be UTF-8. Flags and options have a long name only.
struct Arg {
  std::string id;
  ArgKind kind = ArgKind::Flag;
  std::string long_name;                     // without the leading "--"
  std::vector<std::string> visible_aliases;  // further long names, shown in help
  std::string value_name;
  bool multiple = false;  // a positional that takes every remaining value
  std::string help;
  std::optional<EnvBinding> env;  // options only
  // A pending option takes a following word such as "-1" as its value instead of reading it
  // as an option, so its value rule can refuse it with a useful message.
  bool allow_negative_numbers = false;
  ValueRule value_rule;

  static Arg positional(std::string id, std::string value_name);
  static Arg flag(std::string id, std::string long_name);
  static Arg option(std::string id, std::string long_name, std::string value_name);

  Arg& with_help(std::string text);
  Arg& with_visible_alias(std::string long_alias);
  Arg& with_multiple_values();
  // Binds the variable `name` and reads its value now.
  Arg& with_env(std::string name);
  Arg& with_negative_numbers();
  Arg& with_value_rule(ValueRule rule);

  // The argument as help and errors name it: "--control <PORT>", "--demo", "[FILES]...".
  std::string display() const;
};

}  // namespace tessaphon::cli
