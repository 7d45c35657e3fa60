#include "tessaphon/host/file_ops.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_path.hpp"

namespace tessaphon::host {
namespace {

std::unexpected<IoError> last_os_error() { return std::unexpected(io_error_from_os(errno)); }

std::expected<void, IoError> fsync_retrying(int fd) {
  while (::fsync(fd) != 0)
    if (errno != EINTR) return last_os_error();
  return {};
}

}  // namespace

std::expected<FileHandle, IoError> SystemFileOps::create_new(std::string_view path,
                                                             bool default_permissions) {
  auto p = c_path(path);
  if (!p) return std::unexpected(p.error());
  const int fd = ::open(p->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        default_permissions ? 0666 : 0600);
  if (fd < 0) return last_os_error();
  return FileHandle(fd);
}

std::expected<FileHandle, IoError> SystemFileOps::create_temporary(
    std::string_view path, bool default_permissions, const std::optional<FileMetadata>&) {
  return create_new(path, default_permissions);
}

std::expected<void, IoError> SystemFileOps::sync_file(FileHandle& file) {
  return fsync_retrying(file.fd());
}

std::expected<void, IoError> SystemFileOps::rename(std::string_view from, std::string_view to) {
  auto a = c_path(from);
  if (!a) return std::unexpected(a.error());
  auto b = c_path(to);
  if (!b) return std::unexpected(b.error());
  if (::rename(a->c_str(), b->c_str()) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> SystemFileOps::hard_link(std::string_view existing,
                                                      std::string_view new_path) {
  auto a = c_path(existing);
  if (!a) return std::unexpected(a.error());
  auto b = c_path(new_path);
  if (!b) return std::unexpected(b.error());
  if (::linkat(AT_FDCWD, a->c_str(), AT_FDCWD, b->c_str(), 0) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> SystemFileOps::remove_file(std::string_view path) {
  auto p = c_path(path);
  if (!p) return std::unexpected(p.error());
  if (::unlink(p->c_str()) != 0) return last_os_error();
  return {};
}

std::expected<void, IoError> SystemFileOps::sync_folder(std::string_view folder) {
  auto p = c_path(folder);
  if (!p) return std::unexpected(p.error());
  FileHandle dir(::open(p->c_str(), O_RDONLY | O_CLOEXEC));
  if (!dir.is_open()) return last_os_error();
  return fsync_retrying(dir.fd());
}

std::expected<void, IoError> SystemFileOps::set_permissions(FileHandle& file, std::uint32_t mode) {
  while (::fchmod(file.fd(), static_cast<mode_t>(mode & 07777)) != 0)
    if (errno != EINTR) return last_os_error();
  return {};
}

std::expected<void, IoError> SystemFileOps::set_group(FileHandle& file, std::uint32_t gid) {
  if (::fchown(file.fd(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)) != 0)
    return last_os_error();
  return {};
}

}  // namespace tessaphon::host
