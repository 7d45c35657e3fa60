#include "tessaphon/cli/arg.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::cli {

Arg Arg::positional(std::string id, std::string value_name) {
  Arg arg;
  arg.id = std::move(id);
  arg.kind = ArgKind::Positional;
  arg.value_name = std::move(value_name);
  return arg;
}

Arg Arg::flag(std::string id, std::string long_name) {
  Arg arg;
  arg.id = std::move(id);
  arg.kind = ArgKind::Flag;
  arg.long_name = std::move(long_name);
  return arg;
}

Arg Arg::option(std::string id, std::string long_name, std::string value_name) {
  Arg arg;
  arg.id = std::move(id);
  arg.kind = ArgKind::Option;
  arg.long_name = std::move(long_name);
  arg.value_name = std::move(value_name);
  return arg;
}

Arg& Arg::with_help(std::string text) {
  help = std::move(text);
  return *this;
}

Arg& Arg::with_visible_alias(std::string long_alias) {
  visible_aliases.push_back(std::move(long_alias));
  return *this;
}

Arg& Arg::with_multiple_values() {
  multiple = true;
  return *this;
}

Arg& Arg::with_env(std::string name) {
  // A name with a NUL byte cannot be passed to the system: the binding exists but is unset.
  std::optional<std::string> value;
  if (name.find('\0') == std::string::npos) value = base::env_bytes(name.c_str());
  env = EnvBinding{std::move(name), std::move(value)};
  return *this;
}

Arg& Arg::with_negative_numbers() {
  allow_negative_numbers = true;
  return *this;
}

Arg& Arg::with_value_rule(ValueRule rule) {
  value_rule = std::move(rule);
  return *this;
}

std::string Arg::display() const {
  switch (kind) {
    case ArgKind::Positional:
      return "[" + value_name + "]" + (multiple ? "..." : "");
    case ArgKind::Flag:
      return "--" + long_name;
    case ArgKind::Option:
      return "--" + long_name + " <" + value_name + ">";
  }
  return id;
}

}  // namespace tessaphon::cli
