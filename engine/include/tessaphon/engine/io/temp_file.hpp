#pragma once
#include <expected>
#include <filesystem>
#include <string_view>

#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/host/io_error.hpp"
#include "tessaphon/engine/core/command_error.hpp"

namespace tessaphon::engine {

// Opens `path` as a brand-new file for writing (0666 less the process mask), after removing
// whatever file or link had that name; a missing one is no error. The creation fails when the
// name exists again, so the file written is never one that something else put there.
std::expected<host::FileHandle, host::IoError> create_temp_file(std::string_view path);

// The last step of every whole-file replacement: with `written` a success, the temporary file is
// renamed over `target` and the target's folder flushed (a failed flush is not reported, the data
// being on disk already); otherwise, or when the rename fails, the temporary file is removed and
// the failure is "{target}: {reason}". The target is only ever replaced by the rename, so a failed
// write leaves the previous file whole.
std::expected<void, CommandError> commit_temp_file(const std::filesystem::path& temporary,
                                                   const std::filesystem::path& target,
                                                   std::expected<void, host::IoError> written);

// Writes `bytes` to `target` through `temporary` (removed first when left over, then created
// new), flushed to disk before the rename. Both paths pass the write-access check first.
std::expected<void, CommandError> write_file_atomically(const std::filesystem::path& temporary,
                                                        const std::filesystem::path& target,
                                                        std::string_view bytes);

}  // namespace tessaphon::engine
