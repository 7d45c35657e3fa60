#include "tessaphon/host/io_error.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace tessaphon::host {

std::string_view to_text(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::NotFound: return "NotFound";
    case IoErrorKind::PermissionDenied: return "PermissionDenied";
    case IoErrorKind::AlreadyExists: return "AlreadyExists";
    case IoErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
    case IoErrorKind::StorageFull: return "StorageFull";
    case IoErrorKind::FilesystemQuotaExceeded: return "FilesystemQuotaExceeded";
    case IoErrorKind::CrossesDevices: return "CrossesDevices";
    case IoErrorKind::InvalidInput: return "InvalidInput";
    case IoErrorKind::WriteZero: return "WriteZero";
    case IoErrorKind::Other: return "Other";
  }
  return {};
}

IoErrorKind io_error_kind(int os_error) {
  switch (os_error) {
    case ENOENT: return IoErrorKind::NotFound;
    case EACCES:
    case EPERM: return IoErrorKind::PermissionDenied;
    case EEXIST: return IoErrorKind::AlreadyExists;
    case EROFS: return IoErrorKind::ReadOnlyFilesystem;
    case ENOSPC: return IoErrorKind::StorageFull;
    case EDQUOT: return IoErrorKind::FilesystemQuotaExceeded;
    case EXDEV: return IoErrorKind::CrossesDevices;
    default: return IoErrorKind::Other;
  }
}

std::string os_error_text(int os_error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = strerror_r(os_error, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", text, os_error);
}

IoError io_error_from_os(int os_error) {
  return IoError{io_error_kind(os_error), os_error_text(os_error), os_error};
}

}  // namespace tessaphon::host
