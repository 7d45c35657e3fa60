#include "tessaphon/engine/cmd/strip_silence/strip_silence_apply.hpp"

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/strip_silence/strip_silence_scan.hpp"
#include "tessaphon/engine/cmd/tab/transient_positions.hpp"
#include "tessaphon/engine/edit/auto_clip_names.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/separate_heal.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

// The parts of [start, end) that no region covers, each non-empty.
std::vector<tssn::Range> silent_gaps(const std::vector<tssn::Range>& regions, std::int64_t start, std::int64_t end) {
  std::vector<tssn::Range> gaps;
  std::int64_t from = start;
  for (const auto& region : regions) {
    if (from < region.start) gaps.push_back({from, region.start});
    from = std::max(from, region.end);
  }
  if (from < end) gaps.push_back({from, end});
  return gaps;
}

// Whether the clip lies wholly inside one of `ranges`, which are ascending and disjoint.
bool inside_one_of(const std::vector<tssn::Range>& ranges, const tssn::Clip& clip) {
  const auto after = std::ranges::upper_bound(ranges, clip.start, {}, &tssn::Range::start);
  if (after == ranges.begin()) return false;
  const auto& range = *std::prev(after);
  return clip.start >= range.start && clip_end(clip) <= range.end;
}

}  // namespace

std::expected<std::size_t, CommandError> strip_silence_track(tssn::Session& session, std::uint64_t track,
                                                             const StripSilenceCut& cut) {
  if (tssn::find_track(session.tracks, track) == nullptr) return 0;
  const auto [start, end] = clamp_range_to_track(session, track, cut.start, cut.end);
  const std::atomic<bool> never_stopped{false};
  const auto regions = scan_track_regions(session, track, start, end, cut.min_length, cut.threshold_db,
                                          cut.pad_before, cut.pad_after, never_stopped);
  if (!regions) return std::unexpected(regions.error());
  std::set<std::uint64_t> earlier;
  if (const auto* playlist = find_active_playlist(session, track)) {
    for (const auto& clip : playlist->clips) earlier.insert(clip.id);
  }
  std::vector<std::int64_t> cuts{start};
  for (const auto& region : *regions) {
    cuts.push_back(region.start);
    cuts.push_back(region.end);
  }
  cuts.push_back(end);
  separate_at_positions(session, track, cuts);
  std::size_t count = regions->size();
  if (cut.mode != StripMode::Separate) {
    const auto gaps = silent_gaps(*regions, start, end);
    const auto& removed = cut.mode == StripMode::Strip ? gaps : *regions;
    if (auto* playlist = active_playlist_mut(session, track)) {
      erase_if(playlist->clips, [&](const tssn::Clip& clip) { return inside_one_of(removed, clip); });
      if (cut.mode == StripMode::Extract) {
        count = static_cast<std::size_t>(std::ranges::count_if(gaps, [&](const tssn::Range& gap) {
          return std::ranges::any_of(playlist->clips.get(), [&](const tssn::Clip& clip) {
            return clip.start >= gap.start && clip_end(clip) <= gap.end;
          });
        }));
      }
    } else if (cut.mode == StripMode::Extract) {
      count = 0;
    }
  }
  auto_name_new_clips(session, track, earlier, {start, end}, cut.explicit_names);
  return count;
}

std::size_t strip_silence_name_clips(tssn::Session& session, std::uint64_t track, std::int64_t start,
                                     std::int64_t end, const tssn::AutoName& pattern, std::uint64_t offset) {
  const auto [from, to] = clamp_range_to_track(session, track, start, end);
  auto* playlist = active_playlist_mut(session, track);
  if (playlist == nullptr) return 0;
  std::vector<tssn::Clip*> named;
  for (auto& clip : playlist->clips.mut()) {
    if (clip.content.kind == tssn::ClipContent::Kind::Audio && clip.start >= from && clip_end(clip) <= to) {
      named.push_back(&clip);
    }
  }
  std::ranges::stable_sort(named, [](const tssn::Clip* a, const tssn::Clip* b) {
    return a->start != b->start ? a->start < b->start : a->id < b->id;
  });
  const std::string zeros(static_cast<std::size_t>(std::min<std::uint64_t>(pattern.zeros, 64)), '0');
  for (std::size_t i = 0; i < named.size(); ++i) {
    std::uint64_t number = pattern.number;
    for (const std::uint64_t add : {offset, static_cast<std::uint64_t>(i)}) {
      number = number > UINT64_MAX - add ? UINT64_MAX : number + add;
    }
    named[i]->name = pattern.name + zeros + std::to_string(number) + pattern.suffix;
  }
  return named.size();
}

}  // namespace tessaphon::engine
