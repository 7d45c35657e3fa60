#include "tessaphon/cli/command.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::cli {

Command::Command(std::string name) : name_(std::move(name)) {}

Command& Command::about(std::string text) {
  about_ = std::move(text);
  return *this;
}

Command& Command::version(std::string text) {
  version_ = std::move(text);
  return *this;
}

Command& Command::after_help(std::string text) {
  after_help_ = std::move(text);
  return *this;
}

Command& Command::arg(Arg arg) {
  args_.push_back(std::move(arg));
  return *this;
}

Command& Command::map_args(const std::function<Arg(Arg)>& fn) {
  for (Arg& arg : args_) arg = fn(std::move(arg));
  return *this;
}

Command& Command::mut_arg(std::string_view id, const std::function<void(Arg&)>& fn) {
  for (Arg& arg : args_)
    if (arg.id == id) fn(arg);
  return *this;
}

const Arg* Command::find(std::string_view id) const {
  for (const Arg& arg : args_)
    if (arg.id == id) return &arg;
  return nullptr;
}

std::string Command::usage() const {
  // -h/--help always exists, so there are always options.
  std::string line = "Usage: " + name_ + " [OPTIONS]";
  for (const Arg& arg : args_)
    if (arg.kind == ArgKind::Positional) line += " " + arg.display();
  return line;
}

std::string Command::version_line() const {
  return name_ + " " + version_ + "\n";
}

namespace {

struct Row {
  std::string spec;
  std::string text;
};

// Help texts start in one column per section; a row without text gets no padding, so no line
// ends in blanks.
void append_section(std::string& out, std::string_view title, const std::vector<Row>& rows) {
  if (rows.empty()) return;
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.spec.size());
  out += "\n";
  out += title;
  out += ":\n";
  for (const Row& row : rows) {
    out += "  " + row.spec;
    if (!row.text.empty()) out += std::string(width - row.spec.size() + 2, ' ') + row.text;
    out += "\n";
  }
}

std::string described(const Arg& arg) {
  std::string text = arg.help;
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += " ";
    text += part;
  };
  if (!arg.visible_aliases.empty()) {
    std::string aliases;
    for (const std::string& alias : arg.visible_aliases)
      aliases += (aliases.empty() ? "--" : ", --") + alias;
    add("[aliases: " + aliases + "]");
  }
  if (arg.env)
    add("[env: " + arg.env->name + "=" + base::to_utf8_lossy(arg.env->value.value_or("")) + "]");
  return text;
}

}  // namespace

std::string Command::help() const {
  std::string out;
  if (!about_.empty()) out += about_ + "\n\n";
  out += usage() + "\n";
  std::vector<Row> positionals;
  std::vector<Row> options;
  for (const Arg& arg : args_) {
    if (arg.kind == ArgKind::Positional)
      positionals.push_back({arg.display(), described(arg)});
    else
      options.push_back({"    " + arg.display(), described(arg)});  // aligned after "-h, "
  }
  options.push_back({"-h, --help", "Print help"});
  if (!version_.empty()) options.push_back({"-V, --version", "Print version"});
  append_section(out, "Arguments", positionals);
  append_section(out, "Options", options);
  if (!after_help_.empty()) out += "\n" + after_help_ + "\n";
  return out;
}

}  // namespace tessaphon::cli
