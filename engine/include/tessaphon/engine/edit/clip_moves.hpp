#pragma once
// Moving clips in time and across tracks. Outside Shuffle a move lifts the clips and overwrites
// whatever lies where they land. In Shuffle the clips leave no gap (later clips close up as far
// as the next locked clip), land on a clip boundary of the destination, which makes room for
// them, and carry the automation under them. Locked clips never move.
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// (source track id, destination track id); a track not listed keeps its clips.
using TrackMapping = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The unlocked listed clip with the earliest start (the first listed on a tie), or null.
const tssn::Clip* first_movable_clip(const tssn::Session& session, std::span<const std::uint64_t> ids);

// The delta that lands the clip's anchor (its sync point, else its start) on the grid; with
// `relative` the anchor's own grid position is the reference. `ids` do not attract.
std::int64_t snapped_move_delta(const tssn::Session& session, const tssn::Clip& clip, std::int64_t delta,
                                bool relative, std::span<const std::uint64_t> ids);

// Every track holding a listed clip moved by the distance from `source` to `target`, counted
// among the visible tracks when all tracks concerned are visible, else among all. Nothing when a
// destination falls outside the list or cannot hold the clips.
std::optional<TrackMapping> map_tracks_by_offset(const tssn::Session& session, std::span<const std::uint64_t> ids,
                                                 std::uint64_t source, std::uint64_t target);

// Moves the unlocked listed clips by `delta` (no further left than 0 for the earliest, a clip
// already before 0 counting as at 0), onto the mapped tracks, overwriting what lies there.
std::size_t move_clips_by(tssn::Session& session, std::span<const std::uint64_t> ids, std::int64_t delta,
                          const TrackMapping& mapping);

// The Shuffle move; refuses with the sentence of `make_room`, leaving a half-changed session for
// the caller to discard.
std::expected<std::size_t, std::string> move_clips_shuffle(tssn::Session& session, std::span<const std::uint64_t> ids,
                                                           std::int64_t delta, const TrackMapping& mapping);

struct TrackMove {
  std::uint64_t destination = 0;
  std::int64_t earliest_start = 0;
  friend bool operator==(const TrackMove&, const TrackMove&) = default;
};
// Each destination once, in order of first appearance, with the earliest start going there.
std::vector<TrackMove> group_moves_by_track(const tssn::Session& session, std::span<const std::uint64_t> ids,
                                            const TrackMapping& mapping);

struct LiftedPoint {
  tssn::AutoParam param;
  std::int64_t offset = 0;  // from the clip's start
  float value = 0.0f;
};

struct LiftedClip {
  tssn::Clip clip;
  std::vector<LiftedPoint> automation;
};

// Takes the unlocked listed clips off the track, closing the gaps they leave up to the next
// locked clip, with the automation in the gaps when it follows edits.
std::vector<LiftedClip> lift_clips(tssn::Session& session, std::uint64_t track, const std::set<std::uint64_t>& ids);

struct ClipSpan {
  std::uint64_t id = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool locked = false;
  friend bool operator==(const ClipSpan&, const ClipSpan&) = default;
};

struct PlannedGap {
  std::uint64_t id = 0;
  std::int64_t clip_start = 0;
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::int64_t shift = 0;  // how far the material behind moves (0 or negative)
  std::int64_t limit = 0;  // the start of the next locked span
  friend bool operator==(const PlannedGap&, const PlannedGap&) = default;
};

struct GapPlan {
  std::vector<PlannedGap> gaps;  // from the last lifted span to the first
  std::vector<ClipSpan> spans;   // the others in their new places
};

// Spans sorted by start; the listed unlocked ones are lifted.
GapPlan plan_gap_closing(std::span<const ClipSpan> spans, const std::set<std::uint64_t>& ids);

// The starts and ends of the track's clips once the listed ones are lifted, leaving out edges
// inside another clip; ascending, each once.
std::vector<std::int64_t> clip_boundaries(const tssn::Session& session, std::uint64_t track,
                                          std::span<const std::uint64_t> ids);
// The boundary closest to `position`, the earlier on a tie; 0 when there is none.
std::int64_t nearest_clip_boundary(const tssn::Session& session, std::uint64_t track, std::int64_t position,
                                   std::span<const std::uint64_t> ids);

}  // namespace tessaphon::engine
