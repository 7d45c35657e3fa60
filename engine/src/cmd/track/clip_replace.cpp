#include "tessaphon/engine/cmd/track/clip_replace.hpp"

#include <algorithm>
#include <vector>

#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

void replace_clip(tssn::Session& session, std::uint64_t track, std::uint64_t old_id, tssn::Clip replacement) {
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  if (playlist == nullptr) return;
  const auto& read = playlist->clips.get();
  const auto old = std::ranges::find(read, old_id, &tssn::Clip::id);
  if (old == read.end()) return;
  const std::int64_t old_start = old->start;
  const std::int64_t old_end = clip_end(*old);
  const bool keep_head = replacement.start >= old_start;
  const bool keep_tail = clip_end(replacement) <= old_end;
  std::vector<tssn::Clip> kept;
  erase_if(playlist->clips, [&](const tssn::Clip& clip) {
    if (clip.id == old_id) return true;
    const std::int64_t end = clip_end(clip);
    const bool over_head = clip.start < old_start && end > old_start && end <= old_end;
    const bool over_tail = clip.start >= old_start && clip.start < old_end && end > old_end;
    if ((over_head && keep_head) || (over_tail && keep_tail)) {
      kept.push_back(clip);
      return true;
    }
    return false;
  });
  place_clip_on_track(session, track, std::move(replacement));
  if (kept.empty()) return;
  auto& clips = active_playlist_mut(session, track)->clips.mut();
  clips.insert(clips.end(), kept.begin(), kept.end());
  std::ranges::stable_sort(clips, {}, &tssn::Clip::start);
}

}  // namespace tessaphon::engine
