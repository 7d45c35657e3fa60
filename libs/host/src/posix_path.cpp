#include "posix_path.hpp"

#include <vector>

namespace tessaphon::host {

std::expected<std::string, IoError> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos)
    return std::unexpected(IoError{IoErrorKind::InvalidInput,
                                   "file name contained an unexpected NUL byte", std::nullopt});
  return std::string(path);
}

FileMetadata metadata_of(const struct stat& st) {
  return FileMetadata{static_cast<std::uint32_t>(st.st_mode), static_cast<std::uint32_t>(st.st_uid),
                      static_cast<std::uint32_t>(st.st_gid), static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino)};
}

PathParts PathParts::of(std::string_view path) {
  PathParts parts;
  parts.absolute = path.starts_with('/');
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view piece = path.substr(at, end - at);
    // A leading "." of a relative path is kept ("./x" has the folder "."); later ones vanish.
    const bool leading_dot = piece == "." && at == 0;
    if (!piece.empty() && (piece != "." || leading_dot)) parts.components.push_back(piece);
    at = end + 1;
  }
  return parts;
}

std::optional<std::string_view> PathParts::file_name() const {
  if (components.empty()) return std::nullopt;
  const std::string_view last = components.back();
  if (last == "." || last == "..") return std::nullopt;
  return last;
}

std::string PathParts::parent() const {
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    if (i > 0) out += '/';
    out += components[i];
  }
  return out;
}

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  if (!out.ends_with('/')) out += '/';
  out += name;
  return out;
}

}  // namespace tessaphon::host
