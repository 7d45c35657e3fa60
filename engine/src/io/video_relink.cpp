#include "tessaphon/engine/io/video_relink.hpp"

#include <sys/stat.h>

#include <expected>

#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/replace_guard.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

// A stored path taken inside `base` when relative; the result must be a plain absolute path.
std::expected<fs::path, std::string> resolve_stored_path(const fs::path& base, const std::string& stored) {
  if (stored.empty()) return std::unexpected(std::string("not opened: the path is empty"));
  if (stored.find('\0') != std::string::npos) return std::unexpected(std::string("not opened: the path holds a NUL byte"));
  const fs::path path(stored);
  const fs::path resolved = path.is_absolute() ? path : base / path;
  if (!resolved.is_absolute()) return std::unexpected(std::string("not opened: the path is not absolute"));
  return resolved;
}

// Read access is asked before the file system is.
bool usable(const fs::path& path) {
  if (!check_file_read(path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

VideoRelinkResult relink_video_sources(tssn::Session& session, const fs::path& session_file) {
  VideoRelinkResult result;
  std::error_code error;
  fs::path base = session_file.parent_path();
  if (!base.empty() && base.is_relative()) base = fs::absolute(base, error);
  for (tssn::VideoSource& video : session.videos) {
    result.offline.emplace_back();
    const auto resolved = resolve_stored_path(base, video.path);
    if (resolved && usable(*resolved)) {
      video.path = path_display_text(*resolved);
      continue;
    }
    const fs::path name = fs::path(video.path).filename();
    std::optional<fs::path> found;
    if (!name.empty() && name != "." && name != "..") {
      for (const fs::path& candidate : {base / name, base / "Video Files" / name}) {
        if (usable(candidate)) {
          found = candidate;
          break;
        }
      }
    }
    if (found) {
      video.path = path_display_text(*found);
    } else if (!resolved) {
      result.missing.push_back(video.path + " (video): " + resolved.error());
      result.offline.back() = resolved.error();
    } else {
      result.missing.push_back(path_display_text(*resolved) + " (video)");
      result.offline.back() = "file not found";
    }
  }
  return result;
}

}  // namespace tessaphon::engine
