#include "tessaphon/engine/io/take_paths.hpp"

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/core.h>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/session/text_filters.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

fs::path take_file_path(const fs::path& record_root, const tssn::Track& track, std::uint64_t number) {
  return record_root / "Audio Files" / fmt::format("{}_{:02}.wav", sanitize_file_stem(track.name), number);
}

std::expected<fs::path, std::string> free_take_file_path(const fs::path& record_root, const tssn::Track& track,
                                                         std::uint64_t first, std::span<const fs::path> planned) {
  constexpr std::uint64_t kCandidates = 1000;
  std::uint64_t number = first;
  for (std::uint64_t tried = 1;; ++tried, ++number) {
    const auto candidate = take_file_path(record_root, track, number);
    std::error_code error;
    // A dangling link is an entry too: writing through it would land somewhere else.
    const bool given = std::find(planned.begin(), planned.end(), candidate) != planned.end();
    if (!given && !fs::exists(fs::symlink_status(candidate, error))) return candidate;
    if (tried == kCandidates || number == std::numeric_limits<std::uint64_t>::max()) break;
  }
  return std::unexpected(fmt::format(
      "cannot name a new take of track \"{}\": the take files {} to {} already exist in \"{}\"", track.name,
      take_file_path(record_root, track, first).filename().string(),
      take_file_path(record_root, track, number).filename().string(),
      (record_root / "Audio Files").string()));
}

std::string file_stem_of(const fs::path& path) {
  const std::string name = path.filename().native();
  if (name == "..") return name;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

fs::path take_part_path(const fs::path& take, std::uint64_t number) {
  return take.parent_path() / fmt::format("{}-{}.wav", file_stem_of(take), number);
}

std::vector<std::string> path_component_texts(const fs::path& path) {
  const std::string& text = path.native();
  std::vector<std::string> parts;
  std::size_t pos = 0;
  if (text.starts_with('/')) {
    parts.emplace_back("/");
  } else if (text == "." || text.starts_with("./")) {
    parts.emplace_back(".");  // only a leading current-folder component is kept
    pos = 1;
  }
  while (pos < text.size()) {
    const auto end = std::min(text.find('/', pos), text.size());
    const std::string_view part(text.data() + pos, end - pos);
    if (!part.empty() && part != ".") parts.push_back(base::to_utf8_lossy(part));
    pos = end + 1;
  }
  return parts;
}

std::vector<fs::path> canonical_source_paths(std::span<const tssn::Source> sources, const tssn::Session& session) {
  std::vector<fs::path> paths;
  for (const auto& source : sources) {
    if (!session.source_audio.contains(source.id)) continue;
    // The system call would stop at a zero byte and resolve a different file.
    if (source.path.find('\0') != std::string::npos) continue;
    std::error_code error;
    auto resolved = fs::canonical(source.path, error);
    if (!error) paths.push_back(std::move(resolved));
  }
  return paths;
}

}  // namespace tessaphon::engine
