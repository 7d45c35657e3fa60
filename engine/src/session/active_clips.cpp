#include "tessaphon/engine/session/active_clips.hpp"

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::engine {

std::int64_t clip_end(const tssn::Clip& clip) { return base::saturating_add(clip.start, clip.length); }

std::span<const tssn::Clip> active_clips(const tssn::Track& track) {
  if (track.active_playlist >= track.playlists.size()) return {};
  return track.playlists[track.active_playlist].clips;
}

}  // namespace tessaphon::engine
