#pragma once
// In-place removals from the session's lists, one rule each. Every helper walks its list once,
// keeps the survivors in their order and gives the number of elements removed; where a rule
// hands removed elements over, they are appended to the caller's list in list order. Input and
// output names are matched as `names_match_ignoring_case` has it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/routing.hpp"
#include "tessaphon/tssn/sequence.hpp"
#include "tessaphon/tssn/source.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

using IdSet = std::set<std::uint64_t>;

// Removes the elements that `remove` picks; each is visited once, in order.
template <class T, class Pick>
std::size_t remove_where(std::vector<T>& list, Pick&& remove) {
  return std::erase_if(list, std::forward<Pick>(remove));
}

// Removes the elements that `pick` picks and hands each, moved, to `sink`, in list order.
template <class T, class Pick, class Sink>
std::size_t extract_where(std::vector<T>& list, Pick&& pick, Sink&& sink) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (pick(std::as_const(list[i]))) {
      sink(std::move(list[i]));
      continue;
    }
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  const auto removed = list.size() - kept;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
  return removed;
}

// Removes the elements equal to the one before them (as their own equality defines it).
template <class T>
std::size_t remove_consecutive_repeats(std::vector<T>& list) {
  const auto kept = std::unique(list.begin(), list.end());
  const auto removed = static_cast<std::size_t>(list.end() - kept);
  list.erase(kept, list.end());
  return removed;
}

// Removes the elements whose position (0-based) is not among `selected`.
template <class T>
std::size_t remove_positions_not_in(std::vector<T>& list, const std::set<std::size_t>& selected) {
  std::size_t position = 0;
  return std::erase_if(list, [&](const T&) { return !selected.contains(position++); });
}

// Clips set in motion: those with an id in `ids` that are neither edit- nor time-locked go to
// `moving`, each paired with `value`; locked clips stay where they are.
template <class V>
std::size_t take_movable_clips(std::vector<tssn::Clip>& clips, const IdSet& ids, const V& value,
                               std::vector<std::pair<tssn::Clip, V>>& moving) {
  return extract_where(
      clips,
      [&](const tssn::Clip& c) { return ids.contains(c.id) && !c.edit_locked && !c.time_locked; },
      [&](tssn::Clip&& c) { moving.emplace_back(std::move(c), value); });
}

// The clips with an id in `ids`, locks ignored.
std::size_t remove_clips_in(std::vector<tssn::Clip>& clips, const IdSet& ids);
// The clips with an id in the list (searched linearly).
std::size_t remove_clips_listed(std::vector<tssn::Clip>& clips, std::span<const std::uint64_t> ids);
// The clips with the id of any clip of `others`.
std::size_t remove_clips_of(std::vector<tssn::Clip>& clips, std::span<const tssn::Clip> others);
// Every clip but the one with `id`.
std::size_t keep_only_clip(std::vector<tssn::Clip>& clips, std::uint64_t id);

// Making room for an edit: the clips lying wholly in [from, to] (start >= from, end <= to), with
// `respect_locks` only unlocked ones, go to `taken` with their start made relative to `from`.
std::size_t take_clips_within(std::vector<tssn::Clip>& clips, std::int64_t from, std::int64_t to,
                              bool respect_locks, std::vector<tssn::Clip>& taken);

// The clips lying wholly in one of the ranges. With `sorted_by_end` only the first range whose end
// is not before the clip's end is tested (found by binary search).
std::size_t remove_clips_within_ranges(std::vector<tssn::Clip>& clips,
                                       std::span<const tssn::Range> ranges, bool sorted_by_end);

// The notes at the given positions (0-based, counting every note).
std::size_t remove_notes_at(std::vector<midi::Note>& notes, std::span<const std::uint64_t> indices);

// The lanes of the trim parameter: the plug-in form with slot 255 and parameter id "trim".
std::size_t remove_trim_lanes(std::vector<tssn::AutomationLane>& lanes);

// The tracks that are neither selected nor master tracks.
std::size_t remove_unselected_tracks(tssn::TrackList& tracks,
                                     std::span<const std::uint64_t> selected);

std::size_t remove_sources_in(std::vector<tssn::Source>& sources, const IdSet& ids);
// The memory locations starting at p with from <= p < to.
std::size_t remove_locations_in(std::vector<tssn::MemoryLocation>& locations, std::int64_t from,
                                std::int64_t to);
std::size_t remove_group(std::vector<tssn::Group>& groups, std::uint64_t id);
// The names equal to `name`, byte for byte.
std::size_t remove_name(std::vector<std::string>& names, std::string_view name);
// The I/O names equal to `name` with ASCII letters in any case.
std::size_t remove_io_name(std::vector<std::string>& names, std::string_view name);
std::size_t remove_output_named(std::vector<tssn::OutputPath>& outputs, std::string_view name);
// The I/O entry with `id`.
std::size_t remove_bus(std::vector<tssn::Bus>& busses, std::uint64_t id);
// The entries naming `path`: equal bytes, or equal components (a doubled separator names the
// same file).
std::size_t remove_path(std::vector<std::filesystem::path>& paths,
                        const std::filesystem::path& path);

// One automation point copied out of a lane, its time relative to a reference position.
struct LanePoint {
  tssn::AutoParam param;
  std::int64_t at = 0;
  float value = 0.0f;
  friend bool operator==(const LanePoint&, const LanePoint&) = default;
};

// Appends the points with from <= at < to, at made relative to `reference` (saturating).
void copy_lane_points_in(const tssn::AutomationLane& lane, std::int64_t from, std::int64_t to,
                         std::int64_t reference, std::vector<LanePoint>& out);

// Appends the envelope points before `a` or after `b`; the points in [a, b] are left out.
void copy_envelope_outside(std::span<const tssn::GainPoint> envelope, std::int64_t a,
                           std::int64_t b, std::vector<tssn::GainPoint>& out);

// Same length in bytes, and equal once A to Z are folded to a to z; nothing else is folded.
bool names_match_ignoring_case(std::string_view a, std::string_view b);

}  // namespace tessaphon::engine
