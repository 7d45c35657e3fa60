#include "tessaphon/engine/io/temp_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/core.h>

#include "tessaphon/engine/core/file_access.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

std::expected<host::FileHandle, host::IoError> create_temp_file(std::string_view path) {
  host::SystemFileOps files;
  if (auto removed = files.remove_file(path);
      !removed && removed.error().kind != host::IoErrorKind::NotFound)
    return std::unexpected(removed.error());
  return files.create_new(path, true);
}

std::expected<void, CommandError> commit_temp_file(const fs::path& temporary, const fs::path& target,
                                                   std::expected<void, host::IoError> written) {
  host::SystemFileOps files;
  if (written) written = files.rename(temporary.native(), target.native());
  if (!written) {
    (void)files.remove_file(temporary.native());
    return std::unexpected(CommandError::failed(fmt::format("{}: {}", target.native(), written.error().message)));
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  (void)files.sync_folder(folder.native());
  return {};
}

namespace {

std::expected<void, host::IoError> write_whole(host::FileHandle& file, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(host::io_error_from_os(errno));
    if (n == 0) return std::unexpected(host::IoError{host::IoErrorKind::WriteZero, "failed to write whole buffer", {}});
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

std::expected<void, CommandError> write_file_atomically(const fs::path& temporary, const fs::path& target,
                                                        std::string_view bytes) {
  for (const fs::path* path : {&target, &temporary}) {
    if (auto allowed = check_file_write(*path); !allowed)
      return std::unexpected(CommandError::failed(std::move(allowed.error())));
  }
  std::expected<void, host::IoError> written;
  if (auto file = create_temp_file(temporary.native()); !file) {
    written = std::unexpected(file.error());
  } else {
    written = write_whole(*file, bytes);
    if (written) written = host::SystemFileOps{}.sync_file(*file);
  }
  // A temporary that was never created is not there to remove; removing the name anyway is
  // harmless, since create_temp_file cleared it first.
  return commit_temp_file(temporary, target, std::move(written));
}

}  // namespace tessaphon::engine
