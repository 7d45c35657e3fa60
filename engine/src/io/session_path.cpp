#include "tessaphon/engine/io/session_path.hpp"

#include <system_error>

namespace tessaphon::engine {

std::filesystem::path normalise_session_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) return path;
  return canonical;
}

}  // namespace tessaphon::engine
