#include "tessaphon/engine/io/replace_guard.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <cerrno>

#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

bool exists_following_links(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool equal_components(const fs::path& a, const fs::path& b) {
  // Lexical normal forms drop doubled separators, "." components and trailing separators.
  auto tidy = [](const fs::path& p) {
    fs::path result;
    for (const auto& part : p) {
      if (part.empty() || part == ".") continue;
      result /= part;
    }
    return result;
  };
  return tidy(a) == tidy(b) && a.is_absolute() == b.is_absolute();
}

std::optional<fs::path> real_path(const fs::path& path) {
  const fs::path given = path.empty() ? fs::path(".") : path;
  char* resolved = ::realpath(given.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  fs::path result(resolved);
  ::free(resolved);
  return result;
}

}  // namespace

bool same_file_path(const fs::path& a, const fs::path& b) {
  if (a.native() == b.native() || equal_components(a, b)) return true;
  const auto real_a = real_path(a);
  const auto real_b = real_path(b);
  if (!real_a || !real_b) return false;
  return real_a->native() == real_b->native() || equal_components(*real_a, *real_b);
}

fs::path canonical_or_given(const fs::path& path) {
  auto real = real_path(path);
  return real ? *real : path;
}

void sync_folder(const fs::path& folder) {
  const fs::path target = folder.empty() ? fs::path(".") : folder;
  const base::FileHandle dir(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.is_open()) return;
  while (::fsync(dir.fd()) != 0 && errno == EINTR) {
  }
}

std::string path_display_text(const fs::path& path) { return base::to_utf8_lossy(path.native()); }

bool needs_replace(const Engine& engine, std::string_view command, const fs::path& target) {
  static constexpr std::array<std::string_view, 3> saves = {"session.save", "session.save_as", "session.save_copy"};
  static constexpr std::array<std::string_view, 4> exports = {"session.save_template", "file.export_session_text",
                                                              "file.export_selected_tracks_as_session",
                                                              "track.save_preset"};
  const bool is_save = std::find(saves.begin(), saves.end(), command) != saves.end();
  const bool is_export = std::find(exports.begin(), exports.end(), command) != exports.end();
  if (!is_save && !is_export) return false;
  if (!exists_following_links(target)) return false;
  if (is_export) return true;
  return !engine.session_path || !same_file_path(target, *engine.session_path);
}

}  // namespace tessaphon::engine
