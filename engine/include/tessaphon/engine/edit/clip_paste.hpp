#pragma once
// Putting clip copies onto a track, removing clips by id, and merging the MIDI clips of a range.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Places the copies (starts relative to 0, as `copy_track_range` gives them) at `position` with
// fresh ids, clearing what lies under them; the copies never clear one another. With `shuffle`
// room is made first for the larger of their extent and `min_length`, and its refusal is given
// back with nothing pasted. Gives the new ids in the copies' order.
std::expected<std::vector<std::uint64_t>, std::string> paste_clips(tssn::Session& session, std::uint64_t track,
                                                                   std::int64_t position,
                                                                   std::vector<tssn::Clip> copies,
                                                                   std::int64_t min_length, bool shuffle);

// Removes the clips with these ids from every track. With `ripple` the unlocked ones leave no
// gap (as far as the next locked clip, automation with them); locked ones go in place.
std::size_t delete_clips(tssn::Session& session, std::span<const std::uint64_t> ids, bool ripple);

// Replaces the MIDI clips of [start, end) on a MIDI or instrument track by one clip holding their
// unmuted notes and controller events; false (nothing changed) on any other track.
bool consolidate_midi(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end);

}  // namespace tessaphon::engine
