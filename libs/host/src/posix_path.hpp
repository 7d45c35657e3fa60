#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::host {

// `path` as a C string for a system call; a NUL byte inside it cannot be passed on.
std::expected<std::string, IoError> c_path(std::string_view path);

FileMetadata metadata_of(const struct stat& st);

// A path split the usual POSIX way: repeated separators and "." components after the first are
// ignored, as is a trailing separator.
struct PathParts {
  bool absolute = false;
  std::vector<std::string_view> components;

  static PathParts of(std::string_view path);
  // The last component when it is a plain name (not ".", ".." or the root).
  std::optional<std::string_view> file_name() const;
  // The path without its last component ("" when nothing is left of a relative path).
  std::string parent() const;
};

// `name` placed inside `folder`, without doubling a separator.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace tessaphon::host
