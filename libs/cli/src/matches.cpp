#include "tessaphon/cli/matches.hpp"

namespace tessaphon::cli {

std::string_view to_string(ValueSource source) {
  switch (source) {
    case ValueSource::CommandLine:
      return "CommandLine";
    case ValueSource::Environment:
      return "Environment";
  }
  return "CommandLine";
}

bool Matches::contains(std::string_view id) const {
  return args.find(id) != args.end();
}

const MatchedArg* Matches::get(std::string_view id) const {
  const auto it = args.find(id);
  return it == args.end() ? nullptr : &it->second;
}

std::vector<std::string> Matches::values(std::string_view id) const {
  const MatchedArg* arg = get(id);
  return arg == nullptr ? std::vector<std::string>{} : arg->values;
}

std::optional<std::string> Matches::value(std::string_view id) const {
  const MatchedArg* arg = get(id);
  if (arg == nullptr || arg->values.empty()) return std::nullopt;
  return arg->values.front();
}

std::optional<ValueSource> Matches::source(std::string_view id) const {
  const MatchedArg* arg = get(id);
  if (arg == nullptr) return std::nullopt;
  return arg->source;
}

}  // namespace tessaphon::cli
