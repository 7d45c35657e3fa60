#pragma once
// The score setup as the session keeps it: the flags "score.title=<title>" and
// "score.composer=<composer>", the value "score.bars_per_system" and the flag "score.hide_names".
#include <cstdint>

#include "tessaphon/engine/score/score_model.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Bars per system from a stored or given number: 4 when not finite, else within 1 .. 16,
// truncated toward zero.
std::uint32_t clamp_bars_per_system(double value);

// The setup: without a title flag the session's name, without a composer flag none, 4 bars per
// system when the value is missing, track names shown unless hidden.
ScoreSetup read_score_setup(const tssn::Session& session);

// Stores every field: one title and one composer flag (also when empty), the bars per system
// (0 as 1, at most 16), the hide flag set or cleared.
void write_score_setup(const ScoreSetup& setup, tssn::Session& session);

}  // namespace tessaphon::engine
