#pragma once
// Names that an automatic naming rule gives new clips, and the renaming of a track's clips by
// their rules.
#include <cstdint>
#include <set>
#include <string>

#include "tessaphon/tssn/auto_names.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The rule's name, `zeros` "0" characters, `number` + `index` in decimal (saturating) and the
// suffix, with nothing between them. The zeros are a fixed prefix, not a width: Take, 2 zeros and
// number 10 give "Take0010".
std::string auto_name_text(const tssn::AutoName& rule, std::uint64_t index);

// Names the clips of the track's active playlist from their naming rules, in timeline order
// (start, then id): the rule's name, its zeros, its running number, its suffix; each use advances
// the rule. Clips listed in `leave_out`, and with `use_range` audio clips wholly inside `range`,
// keep their names.
void auto_name_new_clips(tssn::Session& session, std::uint64_t track, const std::set<std::uint64_t>& leave_out,
                         tssn::Range range, bool use_range);

}  // namespace tessaphon::engine
