#pragma once
// Recovery of a session that a run left behind in its autosave store, with the takes of a
// recording the run did not finish: each take file's header is repaired to match the audio that
// reached the disk, and the takes are placed on their tracks as one "Record" undo step.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/engine/autosave/autosave_store.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

// Whether a checked take holds audio to place.
enum class TakeCheck : std::uint8_t { Recovered, Empty };

// Checks that `path` is a take this program recorded (`channels` 32-bit float channels at
// `rate`) in one of `record_folders` (canonical paths), and rewrites its header for the whole
// frames the file holds. The file is opened without following a link and judged by the open
// handle, so nothing can be swapped in between the check and the write. The audio bytes are never
// touched. The error is the reason the take is refused.
std::expected<TakeCheck, std::string> repair_take_header(const std::filesystem::path& path, std::uint64_t channels,
                                                         std::uint32_t rate,
                                                         std::span<const std::filesystem::path> record_folders);

// Puts the store's session into the engine in place of the open one (history emptied, marked as
// modified, known by the entry's origin) and places the recording's takes. Gives one
// "<file>: <reason>" note per source or take that could not be brought back, or the error that
// kept the session from opening (the engine is then unchanged).
std::expected<std::vector<std::string>, std::string> recover_recordings(Engine& engine, const AutosaveEntry& entry);

}  // namespace tessaphon::engine
