#include "tessaphon/engine/io/aaf_analysis.hpp"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/file_access.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

std::expected<Json, std::string> analyze_aaf(std::istream&, std::string_view, std::string_view,
                                             const std::optional<std::string>&, const fs::path&) {
  // Reading the compound file's structure comes with the AAF import itself.
  return std::unexpected(std::string("AAF sessions cannot be read yet"));
}

std::expected<Json, std::string> analyze_aaf_file(const fs::path& aaf, const fs::path& media,
                                                  const std::optional<std::string>& composition) {
  if (auto allowed = check_file_read(aaf); !allowed) return std::unexpected(allowed.error());
  if (auto allowed = check_file_read(media); !allowed) return std::unexpected(allowed.error());
  std::error_code error;
  const auto status = fs::status(aaf, error);
  if (error) return std::unexpected(errno_text(error.value()));
  const bool file_fits = fs::is_regular_file(status) && fs::file_size(aaf, error) <= kAafByteLimit && !error;
  if (!file_fits || !fs::is_directory(media, error))
    return std::unexpected(std::string("choose an AAF file (at most 512 MiB) and its media folder"));
  const fs::path canonical_aaf = fs::canonical(aaf, error);
  if (error) return std::unexpected(errno_text(error.value()));
  const fs::path canonical_media = fs::canonical(media, error);
  if (error) return std::unexpected(errno_text(error.value()));
  const std::string folder = base::to_utf8_lossy(canonical_aaf.parent_path().native());
  const std::string stem = base::to_utf8_lossy(canonical_aaf.stem().native());
  std::ifstream reader;
  std::vector<char> buffer(8192);
  reader.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  reader.open(canonical_aaf, std::ios::binary);
  if (!reader) return std::unexpected(errno_text(errno));
  auto analysis = analyze_aaf(reader, folder, stem, composition, canonical_media);
  if (!analysis) return std::unexpected(fmt::format("interchange: {}", analysis.error()));
  return analysis;
}

}  // namespace tessaphon::engine
