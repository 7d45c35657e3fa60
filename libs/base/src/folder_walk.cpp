#include "tessaphon/base/folder_walk.hpp"

#include <system_error>

namespace tessaphon::base {

void walk_folder(FolderWalk& walk, const std::filesystem::path& folder, int depth,
                 bool (*matches)(const std::filesystem::path& name)) {
  if (depth > walk.deepest || walk.found.size() >= walk.most_found) return;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (walk.budget == 0 || walk.found.size() >= walk.most_found) return;
    --walk.budget;
    const std::filesystem::path path = it->path();
    std::error_code status_error;
    const auto status = std::filesystem::status(path, status_error);
    if (status_error) continue;
    if (matches(path.filename())) {
      walk.found.push_back(path);
    } else if (std::filesystem::is_directory(status)) {
      walk_folder(walk, path, depth + 1, matches);
    }
  }
}

bool exists_following_links(const std::filesystem::path& path) {
  std::error_code error;
  (void)std::filesystem::status(path, error);
  return !error;
}

}  // namespace tessaphon::base
