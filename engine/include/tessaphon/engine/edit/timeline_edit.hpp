#pragma once
// Placing a clip on a track's timeline: the clips already in its span are split at its edges and
// the ones inside are removed (locked clips stay), then the clip joins the active playlist, which
// stays sorted by start.
#include <cstdint>
#include <optional>
#include <utility>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Splits at `position` every clip of the track's active playlist that strictly contains it and
// is neither time- nor edit-locked; gives the number of clips split.
std::size_t separate_at(tssn::Session& session, std::uint64_t track, std::int64_t position);

// The two halves of `clip` cut at `position`, the right one with `new_id`; nothing when the
// position is not strictly inside. MIDI events go to the half their tick falls in.
std::optional<std::pair<tssn::Clip, tssn::Clip>> split_clip(const tssn::Clip& clip, std::int64_t position,
                                                            std::uint64_t new_id, const tssn::Session& session);

// Names a clip by its automatic naming rule, which then counts on.
void apply_auto_name(tssn::AutoNames& rules, tssn::Clip& clip);

// Puts the clip on the track's active playlist after making room for its span; the clip is
// dropped when the track or its active playlist is missing.
void place_clip_on_track(tssn::Session& session, std::uint64_t track, tssn::Clip clip);

}  // namespace tessaphon::engine
