#include "tessaphon/engine/cmd/track/clip_replace.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "tessaphon/engine/cmd/clip/clip_collections.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

void replace_clip(tssn::Session& session, std::uint64_t track, std::uint64_t old_id, tssn::Clip replacement) {
  std::vector<tssn::Clip> set_aside;
  if (tssn::Playlist* playlist = active_playlist_mut(session, track); playlist != nullptr) {
    auto& clips = playlist->clips.mut();
    std::optional<ClipSpan> old_span;
    if (const auto old = std::ranges::find(clips, old_id, &tssn::Clip::id); old != clips.end())
      old_span = ClipSpan{old->start, clip_end(*old)};
    auto split = split_clips_for_replace(std::move(clips), old_id, old_span, replacement.start,
                                         clip_end(replacement));
    clips = std::move(split.remaining);
    set_aside = std::move(split.set_aside);
  }
  place_clip_on_track(session, track, std::move(replacement));
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  if (playlist == nullptr) return;
  auto& clips = playlist->clips.mut();
  std::ranges::move(set_aside, std::back_inserter(clips));
  std::ranges::stable_sort(clips, {}, &tssn::Clip::start);
}

}  // namespace tessaphon::engine
