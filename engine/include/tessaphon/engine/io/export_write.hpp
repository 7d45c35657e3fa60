#pragma once
// The whole-file write of the single-file exports (MIDI, the session report, scores): a link is
// followed to the file it names, anything but a regular file is refused, and the bytes replace
// the file through a temporary beside it, so a failed export leaves the previous file whole.
#include <expected>
#include <filesystem>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"

namespace tessaphon::engine {

std::expected<void, CommandError> write_export_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessaphon::engine
