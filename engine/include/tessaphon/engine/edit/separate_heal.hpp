#pragma once
// Cutting a track's clips at many positions in one pass, and joining clips back where the second
// continues the first one's material.
#include <cstdint>
#include <span>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Cuts every clip of the track's active playlist, locked ones too, at the positions strictly
// inside it; repeated positions cut once. New pieces keep their clip's name. Gives the number of
// cuts.
std::size_t separate_at_positions(tssn::Session& session, std::uint64_t track,
                                  std::span<const std::int64_t> positions);

// Joins neighbouring audio clips of one source whose joint lies in [start, end] and where the
// second starts at or after the first one's end at the matching source offset; a gap between
// them is filled with the source material there. Gives the number of joins.
std::size_t heal_clips(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end);

}  // namespace tessaphon::engine
