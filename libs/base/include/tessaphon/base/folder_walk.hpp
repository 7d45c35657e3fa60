#pragma once
// Looking through folders for entries of a kind (plug-in files and bundles), bounded in depth, in
// entries looked at and in entries found, so a huge or looping tree cannot stall a scan.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace tessaphon::base {

struct FolderWalk {
  std::vector<std::filesystem::path> found;
  std::size_t budget = 0;      // entries still to look at, over every folder of the walk
  std::size_t most_found = 0;  // the walk stops once this many are found
  int deepest = 0;             // levels below a starting folder that are still entered
};

// Adds the entries of `folder` (links followed) whose name `matches`, and enters every other
// folder among them, `depth` being the level of `folder`; unreadable entries are passed over.
void walk_folder(FolderWalk& walk, const std::filesystem::path& folder, int depth,
                 bool (*matches)(const std::filesystem::path& name));

// True when the path names something (links followed) whose status can be read.
bool exists_following_links(const std::filesystem::path& path);

}  // namespace tessaphon::base
