// Matching an argument list against a command.
#include <algorithm>
#include <optional>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/cli/command.hpp"

namespace tessaphon::cli {

namespace {

// "-" followed by digits, with at most one "." between digits: "-1", "-0.5".
bool is_negative_number(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const std::string_view rest = word.substr(1);
  const std::size_t dot = rest.find('.');
  const auto digits = [](std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dot == std::string_view::npos) return digits(rest);
  return digits(rest.substr(0, dot)) && digits(rest.substr(dot + 1));
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

class Parser {
 public:
  explicit Parser(const Command& command) : command_(command) {}

  std::expected<Matches, Error> run(std::span<const std::string> words) {
    bool only_positionals = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string& word = words[i];
      const bool option_like = !only_positionals && word.size() >= 1 && word[0] == '-';
      if (pending_ != nullptr) {
        const Arg* arg = pending_;
        pending_ = nullptr;
        if (!option_like || (arg->allow_negative_numbers && is_negative_number(word))) {
          if (auto stored = store_option_value(*arg, word); !stored)
            return std::unexpected(stored.error());
          continue;
        }
        // The word is read as an option, so the pending one has no value. Problems with the
        // word itself (or a help request) are reported first, the missing value after.
        if (!missing_)
          missing_ = error(ErrorKind::MissingValue, {{ContextKind::InvalidArg, arg->display()}});
      }
      std::optional<Error> failure;
      if (only_positionals || !option_like)
        failure = positional(word);
      else if (word == "--")
        only_positionals = true;
      else if (word.starts_with("--"))
        failure = long_option(word);
      else
        failure = short_option(word);
      if (failure) return std::unexpected(std::move(*failure));
    }
    if (pending_ != nullptr && !missing_)
      missing_ = error(ErrorKind::MissingValue, {{ContextKind::InvalidArg, pending_->display()}});
    if (missing_) return std::unexpected(std::move(*missing_));
    if (auto filled = fill_from_env(); !filled) return std::unexpected(filled.error());
    return std::move(matches_);
  }

 private:
  Error error(ErrorKind kind, std::vector<ContextEntry> context, std::string message = {}) const {
    context.push_back({ContextKind::Usage, command_.usage()});
    return Error{kind, std::move(context), std::move(message)};
  }

  std::expected<void, Error> check_value(const Arg& arg, const std::string& value) const {
    if (arg.kind == ArgKind::Option && !base::is_valid_utf8(value))
      return std::unexpected(
          error(ErrorKind::InvalidUtf8, {{ContextKind::InvalidArg, arg.display()}}));
    if (arg.value_rule) {
      if (auto checked = arg.value_rule(value); !checked)
        return std::unexpected(
            error(ErrorKind::ValueValidation,
                  {{ContextKind::InvalidArg, arg.display()}, {ContextKind::InvalidValue, value}},
                  std::move(checked.error())));
    }
    return {};
  }

  std::expected<void, Error> store_option_value(const Arg& arg, const std::string& value) {
    if (auto checked = check_value(arg, value); !checked) return checked;
    matches_.args[arg.id] = MatchedArg{{value}, ValueSource::CommandLine};
    return {};
  }

  std::optional<Error> positional(const std::string& word) {
    const Arg* target = nullptr;
    for (const Arg& arg : command_.args()) {
      if (arg.kind != ArgKind::Positional) continue;
      const MatchedArg* seen = matches_.get(arg.id);
      if (seen == nullptr || arg.multiple) {
        target = &arg;
        break;
      }
    }
    if (target == nullptr)
      return error(ErrorKind::UnknownArgument,
                   {{ContextKind::InvalidArg, base::to_utf8_lossy(word)}});
    if (auto checked = check_value(*target, word); !checked) return std::move(checked.error());
    matches_.args[target->id].values.push_back(word);
    return std::nullopt;
  }

  const Arg* find_long(std::string_view name) const {
    for (const Arg& arg : command_.args()) {
      if (arg.kind == ArgKind::Positional) continue;
      if (arg.long_name == name) return &arg;
      if (std::find(arg.visible_aliases.begin(), arg.visible_aliases.end(), name) !=
          arg.visible_aliases.end())
        return &arg;
    }
    return nullptr;
  }

  Error unknown(const std::string& shown, std::string_view long_name = {}) const {
    std::vector<ContextEntry> context{{ContextKind::InvalidArg, shown}};
    std::string best;
    std::size_t best_distance = 3;  // suggest only near misses
    if (!long_name.empty()) {
      std::vector<std::string_view> names{"help"};
      if (!command_.version().empty()) names.push_back("version");
      for (const Arg& arg : command_.args()) {
        if (arg.kind == ArgKind::Positional) continue;
        names.push_back(arg.long_name);
        for (const std::string& alias : arg.visible_aliases) names.push_back(alias);
      }
      for (std::string_view name : names) {
        const std::size_t d = edit_distance(long_name, name);
        if (d < best_distance) {
          best_distance = d;
          best = "--" + std::string(name);
        }
      }
    }
    if (!best.empty())
      context.push_back({ContextKind::Suggested, "a similar argument exists: '" + best + "'"});
    else
      context.push_back(
          {ContextKind::Suggested, "to pass '" + shown + "' as a value, use '-- " + shown + "'"});
    return error(ErrorKind::UnknownArgument, std::move(context));
  }

  std::optional<Error> long_option(const std::string& word) {
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    std::optional<std::string> inline_value;
    if (eq != std::string::npos) inline_value = word.substr(eq + 1);
    if (!base::is_valid_utf8(name)) {
      const std::string shown = "--" + base::to_utf8_lossy(name);
      return unknown(shown);
    }

    if (name == "help" || (name == "version" && !command_.version().empty())) {
      if (inline_value) return flag_with_value("--" + name, *inline_value);
      return name == "help" ? display_help() : display_version();
    }
    const Arg* arg = find_long(name);
    if (arg == nullptr) return unknown("--" + name, name);
    if (matches_.contains(arg->id))
      return error(ErrorKind::ArgumentRepeated, {{ContextKind::InvalidArg, arg->display()}});
    if (arg->kind == ArgKind::Flag) {
      if (inline_value) return flag_with_value(arg->display(), *inline_value);
      matches_.args[arg->id] = MatchedArg{{}, ValueSource::CommandLine};
      return std::nullopt;
    }
    if (inline_value) {
      if (auto stored = store_option_value(*arg, *inline_value); !stored)
        return std::move(stored.error());
      return std::nullopt;
    }
    pending_ = arg;
    return std::nullopt;
  }

  std::optional<Error> short_option(const std::string& word) {
    if (word == "-h") return display_help();
    if (word == "-V" && !command_.version().empty()) return display_version();
    return unknown(base::to_utf8_lossy(word));
  }

  Error flag_with_value(const std::string& shown, const std::string& value) const {
    return error(
        ErrorKind::InvalidValue,
        {{ContextKind::InvalidArg, shown}, {ContextKind::InvalidValue, base::to_utf8_lossy(value)}},
        "the option takes no value");
  }

  Error display_help() const { return Error{ErrorKind::DisplayHelp, {}, command_.help()}; }
  Error display_version() const {
    return Error{ErrorKind::DisplayVersion, {}, command_.version_line()};
  }

  std::expected<void, Error> fill_from_env() {
    for (const Arg& arg : command_.args()) {
      if (arg.kind != ArgKind::Option || !arg.env || !arg.env->value || matches_.contains(arg.id))
        continue;
      const std::string& value = *arg.env->value;
      if (auto checked = check_value(arg, value); !checked) return checked;
      matches_.args[arg.id] = MatchedArg{{value}, ValueSource::Environment};
    }
    return {};
  }

  const Command& command_;
  Matches matches_;
  const Arg* pending_ = nullptr;
  std::optional<Error> missing_;
};

}  // namespace

std::expected<Matches, Error> Command::parse(std::span<const std::string> args) const {
  return Parser(*this).run(args);
}

}  // namespace tessaphon::cli
