#pragma once
#include <filesystem>

namespace tessaphon::engine {

// The path's canonical absolute form with links resolved when the file system can resolve it
// (the file exists), otherwise the path as given. Never fails.
std::filesystem::path normalise_session_path(const std::filesystem::path& path);

}  // namespace tessaphon::engine
