#include "tessaphon/engine/io/temp_file.hpp"

namespace tessaphon::engine {

std::expected<host::FileHandle, host::IoError> create_temp_file(std::string_view path) {
  host::SystemFileOps files;
  if (auto removed = files.remove_file(path);
      !removed && removed.error().kind != host::IoErrorKind::NotFound)
    return std::unexpected(removed.error());
  return files.create_new(path, true);
}

}  // namespace tessaphon::engine
