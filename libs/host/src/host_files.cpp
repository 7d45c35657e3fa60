#include "tessaphon/host/host_files.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_path.hpp"
#include "temporary_name.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::host {

std::string_view to_text(HostErrorKind kind) {
  switch (kind) {
    case HostErrorKind::NotFound: return "NotFound";
    case HostErrorKind::PermissionDenied: return "PermissionDenied";
    case HostErrorKind::Unsupported: return "Unsupported";
    case HostErrorKind::Other: return "Other";
  }
  return {};
}

namespace {

std::unexpected<HostError> host_error(const IoError& cause, std::string_view path) {
  switch (cause.kind) {
    case IoErrorKind::NotFound:
      return std::unexpected(HostError{HostErrorKind::NotFound, std::string(path)});
    case IoErrorKind::PermissionDenied:
      return std::unexpected(HostError{HostErrorKind::PermissionDenied, std::string(path)});
    default: return std::unexpected(HostError{HostErrorKind::Other, cause.message});
  }
}

std::unexpected<HostError> host_error_from_os(int os_error, std::string_view path) {
  return host_error(io_error_from_os(os_error), path);
}

}  // namespace

std::uint64_t DefaultHostFiles::register_request(HostRequest request) {
  // Holding the id lock while appending keeps the list in id order.
  std::lock_guard id_lock(id_mutex_);
  const std::uint64_t id = ++last_id_;
  std::lock_guard list_lock(pending_mutex_);
  pending_.push_back(PendingEntry{NoOutcome{}, std::move(request), id});
  return id;
}

std::optional<RequestOutcome> DefaultHostFiles::take_pending(std::uint64_t id) {
  std::lock_guard lock(pending_mutex_);
  const auto it = std::ranges::find(pending_, id, &PendingEntry::request_id);
  if (it == pending_.end()) return std::nullopt;
  RequestOutcome outcome = std::move(it->outcome);
  pending_.erase(it);
  return outcome;
}

void DefaultHostFiles::forget_request(std::uint64_t id) {
  std::lock_guard lock(pending_mutex_);
  std::erase_if(pending_, [id](const PendingEntry& e) { return e.request_id == id; });
}

std::uint64_t DefaultHostFiles::register_request_with_text(HostRequest request, std::string) {
  return register_request(std::move(request));
}

HostError DefaultHostFiles::offer_outcome(RequestOutcome) {
  return HostError{HostErrorKind::Unsupported, {}};
}

std::expected<std::string, HostError> DefaultHostFiles::read_file(std::string_view path) {
  auto c = c_path(path);
  if (!c) return host_error(c.error(), path);
  FileHandle file(::open(c->c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) return host_error_from_os(errno, path);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return host_error_from_os(errno, path);
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool DefaultHostFiles::path_exists(std::string_view path) {
  auto c = c_path(path);
  struct stat st {};
  return c && ::stat(c->c_str(), &st) == 0;
}

std::string host_temporary_name(std::string_view name) {
  // The extension is what follows the last "."; a leading dot alone does not start one.
  const std::size_t dot = name.rfind('.');
  const bool has_extension = name != ".." && dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  std::string_view extension = has_extension ? name.substr(dot + 1) : std::string_view{};
  if (!base::is_valid_utf8(extension)) extension = {};
  std::string out(stem);
  out += '.';
  out += extension;
  out += ".tmp";
  return out;
}

std::expected<bool, HostError> DefaultHostFiles::write_file(std::string_view path,
                                                            std::string_view bytes) {
  auto target = c_path(path);
  if (!target) return host_error(target.error(), path);
  const PathParts parts = PathParts::of(path);
  const auto name = parts.file_name();
  // Without a file name the path can only name a folder.
  if (!name) return host_error_from_os(EISDIR, path);
  const std::string temporary = join_path(parts.parent(), host_temporary_name(*name));

  std::optional<FileMetadata> existing;
  if (struct stat st {}; ::stat(target->c_str(), &st) == 0 && S_ISREG(st.st_mode))
    existing = metadata_of(st);

  // Exclusive creation that follows no link: a link or file planted under the temporary name
  // is never written through. One left behind by an interrupted save is cleared once.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const mode_t mode = existing ? 0600 : 0666;
  FileHandle file(::open(temporary.c_str(), flags, mode));
  if (!file.is_open() && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    file = FileHandle(::open(temporary.c_str(), flags, mode));
  if (!file.is_open()) return host_error_from_os(errno, path);

  auto abandon = [&](const IoError& cause) {
    file.close();
    ::unlink(temporary.c_str());
    return host_error(cause, path);
  };
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t n = ::write(file.fd(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(io_error_from_os(errno));
    if (n == 0)
      return abandon(IoError{IoErrorKind::WriteZero, "failed to write whole buffer", std::nullopt});
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  struct stat own {};
  if (::fstat(file.fd(), &own) != 0) return abandon(io_error_from_os(errno));
  if (existing && (own.st_mode & 07777) != (existing->mode & 07777)) {
    mode_t wanted = existing->mode & 07777;
    if ((wanted & 0070) != 0 && own.st_gid != existing->gid &&
        ::fchown(file.fd(), static_cast<uid_t>(-1), existing->gid) != 0)
      wanted &= ~mode_t{0070};
    if (::fchmod(file.fd(), wanted) != 0) return abandon(io_error_from_os(errno));
  }
  while (::fsync(file.fd()) != 0)
    if (errno != EINTR) return abandon(io_error_from_os(errno));
  // Another writer may have replaced the temporary since it was created; never rename a file
  // that is not the one just written and flushed.
  struct stat named {};
  if (::lstat(temporary.c_str(), &named) != 0 || named.st_dev != own.st_dev ||
      named.st_ino != own.st_ino) {
    file.close();
    return host_error_from_os(EEXIST, path);
  }
  file.close();
  if (::rename(temporary.c_str(), target->c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return host_error_from_os(error, path);
  }
  return false;
}

}  // namespace tessaphon::host
