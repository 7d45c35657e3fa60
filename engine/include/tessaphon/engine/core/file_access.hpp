#pragma once
// File-access grants. Commands read and write files named in their parameters, and automation
// clients drive the same commands as the user; so every such access first asks whether the
// calling thread may touch the path. A grant lists the folders that may be read and those that
// may be written; a path passes when its real, absolute form lies inside one of them. A thread
// without a grant in force may touch every path.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/base/file_handle.hpp"

namespace tessaphon::engine {

struct GrantRoot {
  std::filesystem::path canonical;  // the folder's resolved absolute path, compared against
  std::string shown;                // the folder as messages show it
  friend bool operator==(const GrantRoot&, const GrantRoot&) = default;
};

// Never changed once built; shared by reference counting.
struct FileGrant {
  std::vector<GrantRoot> read_roots;
  std::vector<GrantRoot> write_roots;
  friend bool operator==(const FileGrant&, const FileGrant&) = default;
};

using SharedFileGrant = std::shared_ptr<const FileGrant>;

enum class FileAccess { Read, Write };

// Success, or the sentence the caller returns as its command's failure. Paths in messages are
// shown as given.
std::expected<void, std::string> check_file_read(std::string_view path);
std::expected<void, std::string> check_file_read(const std::filesystem::path& path);
std::expected<void, std::string> check_file_write(std::string_view path);
std::expected<void, std::string> check_file_write(const std::filesystem::path& path);
inline std::expected<void, std::string> check_file_read(const char* path) {
  return check_file_read(std::string_view(path));
}
inline std::expected<void, std::string> check_file_write(const char* path) {
  return check_file_write(std::string_view(path));
}

// The check of `check_file_read` or `check_file_write`, giving on success the resolved form that
// the grant admitted, or none when no grant is in force. A caller that goes on by path takes this
// form rather than resolving the path a second time, which a link swapped in between could turn.
std::expected<std::optional<std::filesystem::path>, std::string> admitted_path(
    std::string_view path, FileAccess access);

// The absolute form of `path` with links resolved in its longest existing leading part, the
// missing names appended; or the refusal.
std::expected<std::filesystem::path, std::string> resolve_granted_path(std::string_view path);

// The calling thread's effective grant: its scope's grant when scoped (possibly none), else the
// process-wide grant when set, else none.
SharedFileGrant current_file_grant();

// Sets the process-wide grant; only the first call takes effect (false for the others).
bool set_process_file_grant(SharedFileGrant grant);

// While alive, scopes the calling thread to `grant`; a scope with no grant leaves the thread
// unrestricted. Scopes nest: each puts back exactly the scope in force when it began.
class FileGrantScope {
 public:
  explicit FileGrantScope(SharedFileGrant grant);
  ~FileGrantScope();
  FileGrantScope(const FileGrantScope&) = delete;
  FileGrantScope& operator=(const FileGrantScope&) = delete;

 private:
  bool kept_scoped_;
  SharedFileGrant kept_grant_;
};

// Runs `work` under `grant` when there is one (the previous scope comes back also when `work`
// throws); without a grant runs it with the thread's scope untouched.
template <class Work>
decltype(auto) with_file_grant(const SharedFileGrant& grant, Work&& work) {
  if (!grant) return std::forward<Work>(work)();
  FileGrantScope scope(grant);
  return std::forward<Work>(work)();
}

// What stopped a checked open: the grant's refusal, or the system's error of the open itself.
struct OpenFailure {
  std::string refusal;  // the grant's sentence; empty when the grant admitted the path
  int error = 0;        // the open's error number when the grant admitted the path
};

// Checks `path` for `access` and opens it with `flags` (open(2) flags; `mode` for a new file).
// Under a grant the file is opened by the very path that was checked, walking it from the root
// without following any link, so a link swapped in after the check cannot lead outside the grant;
// without a grant the path is opened as given. Every open of a path that a grant guards goes
// through here, so no caller opens a path that it checked a moment before.
std::expected<base::FileHandle, OpenFailure> open_granted_file(std::string_view path, FileAccess access,
                                                               int flags, mode_t mode = 0644);

// As `open_granted_file`, a failed open reading "{path}: {reason}".
std::expected<base::FileHandle, std::string> open_checked_file(std::string_view path, FileAccess access,
                                                               int flags, mode_t mode = 0644);

// The system's sentence for an errno value, such as "No such file or directory".
std::string errno_text(int error);

}  // namespace tessaphon::engine
