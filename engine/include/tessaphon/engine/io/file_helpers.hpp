#pragma once
// Small pieces of the file module other command families lean on.
#include <cstdint>
#include <set>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The refusal of `track.commit` for a track whose material exceeds the offline render limit.
CommandError commit_too_long_error(const tssn::Track& track);

// Names the clips of the track's active playlist from their naming rules, in timeline order
// (start, then id): the rule's name, its zeros, its running number, its suffix; each use advances
// the rule. Clips listed in `leave_out`, and with `use_range` audio clips wholly inside `range`,
// keep their names.
void auto_name_new_clips(tssn::Session& session, std::uint64_t track, const std::set<std::uint64_t>& leave_out,
                         tssn::Range range, bool use_range);

}  // namespace tessaphon::engine
