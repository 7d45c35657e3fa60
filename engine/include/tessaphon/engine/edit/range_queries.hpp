#pragma once
// Clips found by id, sync points against the grid, MIDI clip owners, tempo events and markers
// inside ranges, clip-gain points outside a region, automation copied out of a range, and the
// running maxima, uncovered positions and boundaries free of regions of range arithmetic. Pure
// reads.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// A clip on its way to a track, as moves gather them.
struct MoveEntry {
  tssn::Clip clip;
  std::uint64_t track = 0;  // the destination
};

// Which lanes an automation copy takes: every lane, pan lanes or plug-in lanes.
enum class LaneChoice : std::uint8_t { All, Pan, Plugin };

// Whether `lane` is of the kind `choice` names (any lane for All), whatever points it holds.
bool lane_of_choice(const tssn::AutomationLane& lane, LaneChoice choice);

// Each id is looked for on the active playlists, track by track; ids found nowhere give nothing.
std::vector<std::pair<std::uint64_t, std::int64_t>> clip_starts(const tssn::Session& session,
                                                                std::span<const std::uint64_t> ids);
// (id, distance that puts the clip's sync point, or its start, on the grid).
std::vector<std::pair<std::uint64_t, std::int64_t>> sync_snap_offsets(const tssn::Session& session,
                                                                      std::span<const std::uint64_t> ids,
                                                                      std::span<const std::uint64_t> leave_out);
// (track id, clip id) of the ids that find a MIDI clip.
std::vector<std::pair<std::uint64_t, std::uint64_t>> midi_clip_owners(const tssn::Session& session,
                                                                      std::span<const std::uint64_t> ids);
std::vector<const MoveEntry*> entries_of_track(std::span<const MoveEntry> entries, std::uint64_t track);
// Copies of the automatic name rules the clips refer to, clip by clip (repeats kept).
std::vector<tssn::AutoName> auto_names_in_use(const tssn::Session& session,
                                              std::span<const std::vector<tssn::Clip>> clip_lists);

// The tempo events strictly inside (start, end).
std::vector<std::pair<std::int64_t, double>> tempo_events_inside(std::span<const time::TempoEvent> events,
                                                                 std::int64_t start, std::int64_t end);
std::vector<std::int64_t> tempo_ticks_inside(std::span<const time::TempoEvent> events, std::int64_t start,
                                             std::int64_t end);
// The positive differences between neighbouring positions.
std::vector<double> positive_intervals(std::span<const std::int64_t> positions);
// The numbers of the markers in lanes top..bottom that start at `start` or strictly inside
// (start, end).
std::vector<std::uint32_t> marker_numbers_in_lanes(std::span<const tssn::MemoryLocation> markers, std::uint8_t top,
                                                   std::uint8_t bottom, std::int64_t start, std::int64_t end);
// The envelope points a conversion into the region [start, end] (offsets from the clip start)
// leaves: those before start - 1 and, when the region ends before the clip does, those after end.
std::vector<tssn::GainPoint> gain_points_outside(const tssn::Clip& clip, std::span<const tssn::GainPoint> points,
                                                 std::int64_t start, std::int64_t end);
// New lanes holding the chosen lanes' automation over [start, end), relative to start: the value
// at start, the points inside, and the value one sample before end.
std::vector<tssn::AutomationLane> automation_segment(std::span<const tssn::AutomationLane> lanes, LaneChoice choice,
                                                     std::int64_t start, std::int64_t end);
// Element i: the largest of `first` and values 0 to i.
std::vector<std::int64_t> running_max(std::span<const std::int64_t> values, std::int64_t first);
// The boundaries of the union of ranges sorted by start, with `max_ends` their running maximum
// ends: each start, then each end, unless another range strictly covers it.
std::vector<std::int64_t> uncovered_positions(std::span<const tssn::Range> ranges,
                                              std::span<const std::int64_t> max_ends);

// For each range its start and then its end, each only when it is not strictly inside a region
// (regions sorted by start, given as parallel lists of starts and ends; a region's own start and
// end are free).
std::vector<std::int64_t> free_boundaries(std::span<const tssn::Range> ranges,
                                          std::span<const std::int64_t> region_starts,
                                          std::span<const std::int64_t> region_ends);

}  // namespace tessaphon::engine
