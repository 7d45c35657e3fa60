#pragma once
// Cutting a track's clips at the edges of the audio that a silence scan found, and removing the
// silent or the audible pieces.
#include <cstdint>
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/tssn/auto_names.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// What happens to the pieces: silent ones go, audible ones go, or nothing goes.
enum class StripMode : std::uint8_t { Strip, Extract, Separate };

struct StripSilenceCut {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t min_length = 0;
  float threshold_db = -48.0f;
  std::int64_t pad_before = 0;
  std::int64_t pad_after = 0;
  StripMode mode = StripMode::Strip;
  bool explicit_names = false;  // the caller names the pieces left in the range itself
};

// Scans the track over the range cut to its content, separates its clips at the range and the
// region edges, and removes clips (of any kind) wholly inside a gap (Strip) or a region (Extract).
// New pieces are named by their clips' naming rules, except, with explicit names, audio pieces
// inside the range. Gives the number of regions, or for Extract the number of gaps that still hold
// a clip; a missing track gives 0.
std::expected<std::size_t, CommandError> strip_silence_track(tssn::Session& session, std::uint64_t track,
                                                             const StripSilenceCut& cut);

// Names the audio clips lying wholly inside the range (cut to the track's content again), by start
// then id: the pattern's name, its zeros, `number` + `offset` + i, its suffix. Gives how many.
std::size_t strip_silence_name_clips(tssn::Session& session, std::uint64_t track, std::int64_t start,
                                     std::int64_t end, const tssn::AutoName& pattern, std::uint64_t offset);

}  // namespace tessaphon::engine
