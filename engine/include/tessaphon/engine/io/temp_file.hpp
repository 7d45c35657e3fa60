#pragma once
#include <expected>
#include <string_view>

#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::engine {

// Opens `path` as a brand-new file for writing (0666 less the process mask), after removing
// whatever file or link had that name; a missing one is no error. The creation fails when the
// name exists again, so the file written is never one that something else put there.
std::expected<host::FileHandle, host::IoError> create_temp_file(std::string_view path);

}  // namespace tessaphon::engine
