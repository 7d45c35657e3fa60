#include "tessaphon/engine/cmd/clip/clip_collections.hpp"

#include <algorithm>

#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

ReplaceSplit split_clips_for_replace(std::vector<tssn::Clip> clips, std::uint64_t replaced,
                                     std::optional<ClipSpan> old_span, std::int64_t new_start,
                                     std::int64_t new_end) {
  ReplaceSplit split;
  for (auto& clip : clips) {
    if (clip.id == replaced) continue;
    bool aside = false;
    if (old_span) {
      const std::int64_t s = clip.start, e = clip_end(clip);
      const std::int64_t os = old_span->start, oe = old_span->end;
      const bool overlaps = std::max(s, os) < std::min(e, oe);
      const bool head_kept = s < os && e < oe && new_start >= os;
      const bool tail_kept = s > os && e > oe && new_end <= oe;
      aside = overlaps && (head_kept || tail_kept);
    }
    (aside ? split.set_aside : split.remaining).push_back(std::move(clip));
  }
  return split;
}

std::optional<std::int64_t> earliest_video_clip_start(std::span<const tssn::Clip> clips) {
  std::optional<std::int64_t> earliest;
  for (const auto& clip : clips) {
    if (clip.content.kind != tssn::ClipContent::Kind::Video) continue;
    if (!earliest || clip.start < *earliest) earliest = clip.start;
  }
  return earliest;
}

ClipsById split_clips_by_ids(std::vector<tssn::Clip> clips, const std::unordered_set<std::uint64_t>& ids) {
  ClipsById split;
  for (auto& clip : clips) (ids.contains(clip.id) ? split.listed : split.others).push_back(std::move(clip));
  return split;
}

}  // namespace tessaphon::engine
