#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::host {

// The broad class of a failed file operation; callers decide on the kind, never on the number.
enum class IoErrorKind : std::uint8_t {
  NotFound,                 // ENOENT
  PermissionDenied,         // EACCES, EPERM
  AlreadyExists,            // EEXIST
  ReadOnlyFilesystem,       // EROFS
  StorageFull,              // ENOSPC
  FilesystemQuotaExceeded,  // EDQUOT
  CrossesDevices,           // EXDEV
  InvalidInput,             // a NUL byte inside a path; paths that cannot name a file
  WriteZero,                // a write that accepted no bytes
  Other,
};

std::string_view to_text(IoErrorKind kind);

struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  std::string message;
  std::optional<int> os_error;  // the system error number, when the system raised it
  friend bool operator==(const IoError&, const IoError&) = default;
};

IoErrorKind io_error_kind(int os_error);

// The system's description of `os_error` followed by its number: "{} (os error {})".
std::string os_error_text(int os_error);

// An error raised by the system, with the text of `os_error_text`.
IoError io_error_from_os(int os_error);

}  // namespace tessaphon::host
