#pragma once
// Opening a session document into an engine under the name it is to be known by.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

// Reads `document` (a regular UTF-8 file within the session size limit), parses it, loads the
// audio of each source from its path (a relative path is read beside `location`) and makes it the
// engine's session, known by `location`. Gives one "<file>: <reason>" note per source whose audio
// could not be found or read; on failure the engine is left unchanged.
std::expected<std::vector<std::string>, std::string> open_session_file_as(Engine& engine,
                                                                          const std::filesystem::path& document,
                                                                          const std::filesystem::path& location);

}  // namespace tessaphon::engine
