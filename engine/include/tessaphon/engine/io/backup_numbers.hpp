#pragma once
// The numbers of the backup copies already in a session's Backups folder, read from their names:
// a prefix (the session file's stem, " backup "), a decimal number and a suffix (".tssn").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaphon::engine {

// The number of one file name: valid UTF-8, the prefix and the suffix not overlapping, and between
// them digits only with one optional leading plus sign, at most 4294967295.
std::optional<std::uint32_t> parse_numbered_name(std::string_view prefix, std::string_view suffix,
                                                std::string_view name);

// The numbers of the folder's entries in listing order; entries that cannot be read or do not
// match are skipped, and a folder that cannot be opened gives none.
std::vector<std::uint32_t> backup_numbers(const std::filesystem::path& folder, std::string_view prefix,
                                          std::string_view suffix);

}  // namespace tessaphon::engine
