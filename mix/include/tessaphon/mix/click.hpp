#pragma once
// The metronome: a short decaying sine burst on every beat of the tempo and meter map, higher
// and louder on the first beat of a bar, added to the main mix of real-time playback.
#include <cstdint>
#include <span>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

// Adds the clicks sounding in [pos, pos + frames) to every buffer. Without meter events the
// beats count 4/4 from tick 0.
void mix_click(const tssn::Session& session, std::int64_t pos, std::uint64_t frames,
               std::span<std::vector<float>> main);

}  // namespace tessaphon::mix
