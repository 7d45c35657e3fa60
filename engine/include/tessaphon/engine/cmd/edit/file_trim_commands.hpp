#pragma once
// Setting an audio clip's edges from its source file: open to the whole file, or cover the edit
// range. Neighbouring clips on the track stop the edges; the material never moves in time.
#include <cstdint>
#include <expected>
#include <optional>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// How far an audio clip's edges may go. A missing bound is the smallest (lower) or largest
// (upper) 64-bit value. An overlapping neighbour holds the edge where it is.
struct ClipTrimBounds {
  std::int64_t source_frames = 0;
  std::int64_t lower = 0;
  std::int64_t upper = 0;
  friend bool operator==(const ClipTrimBounds&, const ClipTrimBounds&) = default;
};

// Nothing when no active playlist holds the clip (the first found, tracks in order, counts), when
// it is not audio, or when its source is not in the session.
std::optional<ClipTrimBounds> clip_trim_bounds(const tssn::Session& session, std::uint64_t clip_id);

std::expected<Json, CommandError> edit_trim_to_file_boundaries_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_trim_to_fill_selection_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
