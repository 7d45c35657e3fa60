#include "tessaphon/engine/cmd/edit/auto_name_options.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/edit/edit_refusal.hpp"

namespace tessaphon::engine {
namespace {

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool blank_text(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// A whole, non-negative JSON number of at most `max`.
std::optional<std::uint64_t> bounded_whole(const Json& value, std::uint64_t max) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= max) return n;
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::optional<tssn::AutoName>, CommandError> parse_auto_name_options(std::string_view command,
                                                                                   const Json& request) {
  if (!request.is_object()) return std::nullopt;
  const auto find = [&](const char* key) -> const Json* {
    const auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
  };
  const Json* name = find("name");
  const Json* suffix = find("suffix");
  const Json* number = find("number");
  const Json* zeros = find("zeros");
  if (name != nullptr && !name->is_string()) return std::unexpected(command_error(command, "`name` must be text"));
  if (suffix != nullptr && !suffix->is_string()) {
    return std::unexpected(command_error(command, "`suffix` must be text"));
  }
  std::optional<std::uint64_t> first_number;
  if (number != nullptr && !(first_number = bounded_whole(*number, kMaxAutoNameNumber))) {
    return std::unexpected(command_error_owned(
        command, fmt::format("`number` must be a whole number from 0 to {}", kMaxAutoNameNumber)));
  }
  std::optional<std::uint64_t> zero_count;
  if (zeros != nullptr && !(zero_count = bounded_whole(*zeros, kMaxAutoNameZeros))) {
    return std::unexpected(
        command_error_owned(command, fmt::format("`zeros` must be a whole number from 0 to {}", kMaxAutoNameZeros)));
  }
  const std::string name_text = name != nullptr ? name->get<std::string>() : std::string();
  const std::string suffix_text = suffix != nullptr ? suffix->get<std::string>() : std::string();
  if (name != nullptr && !blank_text(name_text)) {
    if (scalar_count(name_text) + scalar_count(suffix_text) > kMaxAutoNameCharacters) {
      return std::unexpected(command_error_owned(
          command, fmt::format("`name` and `suffix` together must be at most {} characters", kMaxAutoNameCharacters)));
    }
    tssn::AutoName rule;
    rule.name = name_text;
    rule.suffix = suffix_text;
    rule.number = first_number.value_or(1);
    rule.zeros = zero_count.value_or(0);
    return rule;
  }
  if (number != nullptr || zeros != nullptr || suffix != nullptr) {
    return std::unexpected(command_error(command, "`number`, `zeros` and `suffix` need a `name`"));
  }
  return std::nullopt;
}

}  // namespace tessaphon::engine
