#pragma once
// Standard MIDI Files to and from the session: the MIDI of the MIDI and instrument tracks written
// as one file track per session track with the session's tempo map, and a file's tracks brought
// in as new MIDI tracks with one clip each.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

// The file's bytes from every MIDI and instrument track, or from those of `tracks`; a list none of
// whose tracks holds MIDI is refused with "none of the requested tracks hold MIDI".
std::expected<std::vector<std::uint8_t>, CommandError> export_midi_file(
    const tssn::Session& session, const std::optional<std::vector<std::uint64_t>>& tracks);

// Adds one MIDI track per file track that holds notes or controller events, its clip starting at
// `at` (0 when absent or negative); with `take_tempo` the file's tempo and meter changes replace
// the session's map. Gives the new tracks' ids.
std::expected<std::vector<std::uint64_t>, CommandError> import_midi_file(Engine& engine,
                                                                         std::span<const std::uint8_t> bytes,
                                                                         std::optional<std::int64_t> at,
                                                                         bool take_tempo);

}  // namespace tessaphon::engine
