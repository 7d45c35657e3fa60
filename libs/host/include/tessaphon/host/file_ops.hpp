#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::host {

using base::FileHandle;

// What a save needs to know of the file it replaces.
struct FileMetadata {
  std::uint32_t mode = 0;  // the whole mode word, file type included
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileMetadata&, const FileMetadata&) = default;
};

// The file-system calls of an atomic save that create, flush, rename, remove or re-permission
// files, gathered in one table so the procedure can run against another implementation.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates `path` for writing; fails when the name exists. 0o666 (less the process mask) when
  // `default_permissions` is on, else 0o600.
  virtual std::expected<FileHandle, IoError> create_new(std::string_view path,
                                                        bool default_permissions) = 0;
  // As create_new; `replaced` describes the file the temporary will replace, if any.
  virtual std::expected<FileHandle, IoError> create_temporary(
      std::string_view path, bool default_permissions,
      const std::optional<FileMetadata>& replaced) = 0;
  virtual std::expected<void, IoError> sync_file(FileHandle& file) = 0;
  virtual std::expected<void, IoError> rename(std::string_view from, std::string_view to) = 0;
  virtual std::expected<void, IoError> hard_link(std::string_view existing,
                                                 std::string_view new_path) = 0;
  virtual std::expected<void, IoError> remove_file(std::string_view path) = 0;
  virtual std::expected<void, IoError> sync_folder(std::string_view folder) = 0;
  virtual std::expected<void, IoError> set_permissions(FileHandle& file, std::uint32_t mode) = 0;
  virtual std::expected<void, IoError> set_group(FileHandle& file, std::uint32_t gid) = 0;
};

// The operating system's own implementation.
class SystemFileOps final : public FileOps {
 public:
  std::expected<FileHandle, IoError> create_new(std::string_view path,
                                                bool default_permissions) override;
  std::expected<FileHandle, IoError> create_temporary(
      std::string_view path, bool default_permissions,
      const std::optional<FileMetadata>& replaced) override;
  std::expected<void, IoError> sync_file(FileHandle& file) override;
  std::expected<void, IoError> rename(std::string_view from, std::string_view to) override;
  std::expected<void, IoError> hard_link(std::string_view existing,
                                         std::string_view new_path) override;
  std::expected<void, IoError> remove_file(std::string_view path) override;
  std::expected<void, IoError> sync_folder(std::string_view folder) override;
  std::expected<void, IoError> set_permissions(FileHandle& file, std::uint32_t mode) override;
  std::expected<void, IoError> set_group(FileHandle& file, std::uint32_t gid) override;
};

}  // namespace tessaphon::host
