#pragma once
// The handlers of the two bounce commands, for their catalogue rows, and the stem bounce itself.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/io/render/bounce_job.hpp"

namespace tessaphon::engine {

class Engine;

// `file.bounce_mix` {path, format?, bit_depth?, start?, end?, source?, normalize?, dither?,
// fold_down?}: runs the whole bounce and answers {path, bytes, seconds, peak_db, lufs,
// true_peak_db} (figures that are not finite as null).
std::expected<Json, CommandError> handle_bounce_mix(Engine& engine, const Json& params);

// `file.bounce_stems` {dir, format?, bit_depth?, start?, end?, dither?, fold_down?}: one file per
// audible Audio, MIDI or Instrument track, each the main mix with that track soloed; answers
// {files: [paths]}.
std::expected<Json, CommandError> handle_bounce_stems(Engine& engine, const Json& params);

// Writes the stems into `folder` (created with its parents) and gives their paths in track
// order. Stems whose names give one file name are told apart by " 2", " 3" ... before the
// extension.
std::expected<std::vector<std::filesystem::path>, CommandError> bounce_stems(const Engine& engine,
                                                                             const std::filesystem::path& folder,
                                                                             std::int64_t start, std::int64_t end,
                                                                             const BounceOptions& options,
                                                                             bool fold_down);

}  // namespace tessaphon::engine
