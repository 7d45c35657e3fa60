#pragma once
// Moving the material behind an edit point: the clips that start at or after it (up to the next
// locked clip, which never moves) and, when the session lets automation follow edits, the
// automation points. Making room for an insertion opens a gap this way after checking that the
// point is not inside a crossfade and that the locked clip behind it leaves enough room.
#include <cstdint>
#include <expected>
#include <string>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Opens a gap of `length` samples at `position`: clips there are split and the later ones move
// right. Refuses, changing nothing, with "can't make room inside a crossfade" or "not enough
// room before a locked clip". A length of 0 or less does nothing.
std::expected<void, std::string> make_room(tssn::Session& session, std::uint64_t track, std::int64_t position,
                                           std::int64_t length);

// The free samples at `position` before the next locked clip, less whatever reaches past the
// position towards it; negative when a locked clip covers the position; `kUnboundedRoom` with no
// locked clip after the position.
std::int64_t room_before_locked(const tssn::Session& session, std::uint64_t track, std::int64_t position);

struct RippleShift {
  std::int64_t delta = 0;  // what was applied
  std::int64_t limit = 0;  // the start of the first locked clip at or after the position
};

// Moves the unlocked clips starting at or after `position` and before the next locked clip by
// `delta`, no further left than to 0 for the earliest of them (a clip before 0 counts as at 0).
// Does not check for room.
RippleShift ripple_shift_clips(tssn::Session& session, std::uint64_t track, std::int64_t position,
                               std::int64_t delta);

// With automation following edits: moves the track's automation points from `position` up to
// `limit` by `delta`; a negative delta first drops the points of the span the closing gap
// swallows. Of points meeting at one position the one listed first stays.
void shift_automation(tssn::Session& session, std::uint64_t track, std::int64_t position, std::int64_t delta,
                      std::int64_t limit);

}  // namespace tessaphon::engine
