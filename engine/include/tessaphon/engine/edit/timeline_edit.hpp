#pragma once
// The timeline edit core's basic steps on one track's active playlist: splitting clips at a
// position, clearing a time range (closing the gap behind it on request) and placing clips.
// Locked clips are neither split nor removed by the lock-respecting forms; a missing track or
// active playlist is never an error: nothing is read, and clips meant for it are dropped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Splits at `position` every clip of the track's active playlist that strictly contains it and
// is neither time- nor edit-locked; gives the number of clips split. New ids are reserved before
// anything is cut: the first clip split gets the highest. The right halves are named by their
// automatic naming rule.
std::size_t separate_at(tssn::Session& session, std::uint64_t track, std::int64_t position);
// The same, cutting locked clips too.
std::size_t separate_at_ignoring_locks(tssn::Session& session, std::uint64_t track, std::int64_t position);

// The two halves of `clip` cut at `position`, the right one with `new_id`; nothing when the
// position is not strictly inside. The left half loses its fade-out, the right one its fade-in;
// the material stays where it was. A MIDI note belongs to the half it starts in and keeps its
// whole length.
std::optional<std::pair<tssn::Clip, tssn::Clip>> split_clip(const tssn::Clip& clip, std::int64_t position,
                                                            std::uint64_t new_id, const time::TempoMapData& tempo,
                                                            std::uint32_t sample_rate);

// Names a clip by its automatic naming rule, which then counts on.
void apply_auto_name(tssn::AutoNames& rules, tssn::Clip& clip);

// Removes the clips inside [start, end) after splitting at both edges and gives them back in
// their order, starts made relative to `start`. `respect_locks` keeps locked clips whole and in
// place. With `ripple` the later clips and automation close the gap, unless a locked clip still
// overlaps the range, which leaves the gap open.
std::vector<tssn::Clip> clear_range(tssn::Session& session, std::uint64_t track, std::int64_t start,
                                    std::int64_t end, bool ripple, bool respect_locks);

// Puts the clip on the track's active playlist after clearing its span (locks respected, no
// ripple): a locked clip there stays and the new clip overlaps it.
void place_clip_on_track(tssn::Session& session, std::uint64_t track, tssn::Clip clip);

// A MIDI clip with the defaults of a new clip, at least one sample long.
tssn::Clip new_midi_clip(std::uint64_t id, std::string name, std::int64_t start, std::int64_t length,
                         midi::Sequence sequence = {});

struct PlacedClip {
  std::uint64_t track = 0;
  tssn::Clip clip;
};

// Clears every clip's span first and only then adds them all, so clips of one list never clear
// one another.
void place_clips(tssn::Session& session, std::vector<PlacedClip> clips);

}  // namespace tessaphon::engine
