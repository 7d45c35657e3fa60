#pragma once
// Moving clip edges: trimming starts to a position, clips to a range, and one clip's edges as
// the Trim tool does in the current edit mode. The material stays where it was on the timeline.
#include <cstdint>
#include <optional>

#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Every unlocked clip strictly containing `position` starts there; the playlist keeps its order.
std::size_t trim_starts_to(tssn::Session& session, std::uint64_t track, std::int64_t position);

// Every unlocked clip that overlaps [start, end) and reaches past an edge of it is cut to the
// range; clips wholly inside or outside stay.
std::size_t trim_to_range(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end);

// The clip's new start and end, held by its neighbours (or, with `shuffle`, by the room before
// the next locked clip, later clips following its end), by its source material and by 0. An
// edit-locked or unknown clip gives nothing.
std::optional<tssn::Clip> trim_clip_edges(tssn::Session& session, std::uint64_t clip_id,
                                          std::optional<std::int64_t> new_start, std::optional<std::int64_t> new_end,
                                          bool shuffle);

// After a MIDI clip's start moved from `old_start`: its events keep their place on the timeline;
// a note that began before the new start goes whole.
void trim_midi_front(tssn::Clip& clip, std::int64_t old_start, const time::TempoMapData& tempo,
                     std::uint32_t sample_rate);

}  // namespace tessaphon::engine
