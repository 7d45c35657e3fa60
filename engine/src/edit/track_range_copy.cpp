#include "tessaphon/engine/edit/track_range_copy.hpp"

#include <algorithm>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/clip_trims.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

std::vector<tssn::Clip> copy_track_range(const tssn::Session& session, std::uint64_t track, std::int64_t start,
                                         std::int64_t end) {
  const tssn::Playlist* playlist = find_active_playlist(session, track);
  if (playlist == nullptr) return {};
  return copy_playlist_range(session, *playlist, start, end);
}

std::vector<tssn::Clip> copy_playlist_range(const tssn::Session& session, const tssn::Playlist& playlist,
                                            std::int64_t start, std::int64_t end) {
  std::vector<tssn::Clip> copies;
  for (const auto& clip : playlist.clips) {
    const std::int64_t from = std::max(start, clip.start);
    const std::int64_t to = std::min(end, clip_end(clip));
    if (from >= to) continue;
    tssn::Clip copy = clip;
    if (copy.start < from) {
      const std::int64_t old_start = copy.start;
      tssn::clip_trim_start(copy, from);
      trim_midi_front(copy, old_start, session.tempo, session.sample_rate);
      copy.fade_in = cleared_fade();
    }
    if (clip_end(copy) > to) {
      copy.length = bounded_length(base::saturating_sub(bounded_start(to), copy.start));
      limit_to_length(copy);
      copy.fade_out = cleared_fade();
    }
    copy.start = base::saturating_sub(copy.start, start);
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace tessaphon::engine
