#pragma once
// The whole-file write of every single-file export (MIDI files, reports, scores, presets, and a
// bounce encoded in memory).
#include <expected>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"

namespace tessaphon::engine {

// Writes `bytes` to `path`, following a symbolic link to the file it names. The bytes go to a
// new temporary file beside that file, are flushed to disk and then renamed over it, so a failed
// write leaves the previous file whole; a replaced file keeps its permission bits. Refused, with
// nothing changed: a path the write-access guard refuses, an existing file without any write
// permission ("{target}: permission denied"), anything but a regular file ("{target}: not a
// regular file") and a file with other names ("{target}: refusing to overwrite a hard-linked
// file; choose a new export path"). Other failures read "{target}: {reason}".
std::expected<void, CommandError> write_export_file(std::string_view path, std::string_view bytes);

}  // namespace tessaphon::engine
