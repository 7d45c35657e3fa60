#include "tessaphon/engine/io/export_write.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/temp_file.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

std::expected<void, CommandError> write_export_bytes(const fs::path& path, std::string_view bytes) {
  if (auto allowed = check_file_write(path); !allowed) return std::unexpected(CommandError::failed(allowed.error()));
  fs::path target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code error;
    target = fs::canonical(path, error);
    if (error) return std::unexpected(CommandError::failed(fmt::format("{}: {}", path.native(), errno_text(error.value()))));
    if (auto allowed = check_file_write(target); !allowed) return std::unexpected(CommandError::failed(allowed.error()));
  }
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return std::unexpected(CommandError::failed(fmt::format("{}: not a regular file", target.native())));
  fs::path temporary = target;
  temporary += ".part";
  return write_file_atomically(temporary, target, bytes);
}

}  // namespace tessaphon::engine
