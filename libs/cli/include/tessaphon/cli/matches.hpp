#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::cli {

enum class ValueSource : std::uint8_t { CommandLine, Environment };

std::string_view to_string(ValueSource source);

struct MatchedArg {
  std::vector<std::string> values;  // empty for a flag
  ValueSource source = ValueSource::CommandLine;
  friend bool operator==(const MatchedArg&, const MatchedArg&) = default;
};

// The arguments that a parse found, by identifier.
struct Matches {
  std::map<std::string, MatchedArg, std::less<>> args;

  bool contains(std::string_view id) const;
  const MatchedArg* get(std::string_view id) const;
  // Every value of `id` in command-line order; empty when it was not given.
  std::vector<std::string> values(std::string_view id) const;
  // The first value of `id`, if any.
  std::optional<std::string> value(std::string_view id) const;
  std::optional<ValueSource> source(std::string_view id) const;

  friend bool operator==(const Matches&, const Matches&) = default;
};

}  // namespace tessaphon::cli
