#pragma once
// Reading an AAF session for its import plan: the file and its media folder checked, then the
// composition analysed into a JSON document that the preview shows and the import takes back.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

// AAF files and their media are read whole, up to 512 MiB each.
inline constexpr std::uint64_t kAafByteLimit = std::uint64_t{512} << 20;

// The import analysis of an AAF file read through `reader`; the failure's message otherwise.
std::expected<Json, std::string> analyze_aaf(std::istream& reader, std::string_view folder, std::string_view stem,
                                             const std::optional<std::string>& composition,
                                             const std::filesystem::path& media_folder);

// The checks before the analysis: read access to both paths, the file regular and within the
// limit, the folder a folder ("choose an AAF file (at most 512 MiB) and its media folder").
// Every failure is a plain message; the analysis's own reads "interchange: {message}".
std::expected<Json, std::string> analyze_aaf_file(const std::filesystem::path& aaf, const std::filesystem::path& media,
                                                  const std::optional<std::string>& composition);

}  // namespace tessaphon::engine
