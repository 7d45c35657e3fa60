#include "tessaphon/engine/io/backup_numbers.hpp"

#include <system_error>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::engine {

std::optional<std::uint32_t> parse_numbered_name(std::string_view prefix, std::string_view suffix,
                                                std::string_view name) {
  if (!base::is_valid_utf8(name) || name.size() < prefix.size() + suffix.size()) return std::nullopt;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
  auto digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 4294967295u) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::vector<std::uint32_t> backup_numbers(const std::filesystem::path& folder, std::string_view prefix,
                                          std::string_view suffix) {
  std::vector<std::uint32_t> numbers;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return numbers;
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) break;
    if (const auto number = parse_numbered_name(prefix, suffix, entries->path().filename().native()))
      numbers.push_back(*number);
  }
  return numbers;
}

}  // namespace tessaphon::engine
