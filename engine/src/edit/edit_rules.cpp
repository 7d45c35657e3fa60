#include "tessaphon/engine/edit/edit_rules.hpp"

#include <algorithm>

#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {

const tssn::Track* find_track(const tssn::Session& session, std::uint64_t id) {
  return session.tracks.find_if([id](const tssn::Track& t) { return t.id == id; });
}

tssn::Track* find_track_mut(tssn::Session& session, std::uint64_t id) {
  return session.tracks.find_if([id](const tssn::Track& t) { return t.id == id; });
}

const tssn::Playlist* find_active_playlist(const tssn::Session& session, std::uint64_t track) {
  const tssn::Track* found = find_track(session, track);
  if (found == nullptr || found->active_playlist >= found->playlists.size()) return nullptr;
  return &found->playlists[found->active_playlist];
}

tssn::Playlist* active_playlist_mut(tssn::Session& session, std::uint64_t track) {
  // Looked up read-only first, so a missing playlist copies nothing.
  if (find_active_playlist(session, track) == nullptr) return nullptr;
  tssn::Track* found = find_track_mut(session, track);
  return &found->playlists[found->active_playlist];
}

bool clip_locked(const tssn::Clip& clip) { return clip.time_locked || clip.edit_locked; }

void sort_clips_by_start(tssn::Playlist& playlist) {
  const auto& read = playlist.clips.get();
  if (read.size() < 2) return;
  const auto by_start = [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; };
  if (std::is_sorted(read.begin(), read.end(), by_start)) return;
  auto& clips = playlist.clips.mut();
  std::stable_sort(clips.begin(), clips.end(), by_start);
}

tssn::Fade cleared_fade() { return tssn::Fade{0, tssn::FadeShape::EqualPower, 0.0f}; }

void limit_to_length(tssn::Clip& clip) {
  if (clip.sync_point < 0 || clip.sync_point >= clip.length) clip.sync_point = 0;
  clip.fade_in.len = std::clamp<std::int64_t>(clip.fade_in.len, 0, std::max<std::int64_t>(clip.length, 0));
  clip.fade_out.len = std::clamp<std::int64_t>(clip.fade_out.len, 0, std::max<std::int64_t>(clip.length, 0));
}

std::int64_t bounded_start(std::int64_t start) {
  return std::clamp(start, -tssn::kPositionLimit, tssn::kPositionLimit);
}

std::int64_t bounded_length(std::int64_t length) {
  return std::clamp<std::int64_t>(length, 1, tssn::kPositionLimit);
}

std::int64_t ticks_at(const tssn::Session& session, std::int64_t position) {
  return time::samples_to_tick(session.tempo, position, session.sample_rate);
}

}  // namespace tessaphon::engine
