#pragma once
// Small builders of session records for the query tests.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace tessaphon::engine::testing {

inline tssn::Clip audio_clip(std::uint64_t id, std::int64_t start, std::int64_t length,
                             std::uint64_t source = 1) {
  tssn::Clip clip;
  clip.id = id;
  clip.name = "Clip " + std::to_string(id);
  clip.start = start;
  clip.length = length;
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = source;
  return clip;
}

inline tssn::Source source_record(std::uint64_t id, std::string name, std::string path = {}) {
  tssn::Source source;
  source.id = id;
  source.name = std::move(name);
  source.path = std::move(path);
  return source;
}

// The ids of clips, in order.
inline std::vector<std::uint64_t> clip_ids(const std::vector<tssn::Clip>& clips) {
  std::vector<std::uint64_t> ids;
  for (const auto& c : clips) ids.push_back(c.id);
  return ids;
}

inline std::vector<std::uint64_t> clip_ids(const std::vector<const tssn::Clip*>& clips) {
  std::vector<std::uint64_t> ids;
  for (const auto* c : clips) ids.push_back(c->id);
  return ids;
}

inline tssn::Clip midi_clip(std::uint64_t id, std::int64_t start, std::int64_t length) {
  auto clip = audio_clip(id, start, length, 0);
  clip.content.kind = tssn::ClipContent::Kind::Midi;
  return clip;
}

// A track whose only playlist, the active one, holds `clips`.
inline tssn::Track track(std::uint64_t id, std::vector<tssn::Clip> clips = {},
                         tssn::TrackKind kind = tssn::TrackKind::Audio) {
  auto t = tssn::new_track(id, "Track " + std::to_string(id), kind, {}, {});
  t.playlists.assign(1, tssn::Playlist{t.name, std::move(clips)});
  t.active_playlist = 0;
  return t;
}

// (id, start, length) of each clip of the track's active playlist, in stored order.
using ClipLayout = std::vector<std::tuple<std::uint64_t, std::int64_t, std::int64_t>>;
inline ClipLayout clip_layout(const tssn::Session& session, std::size_t track_index = 0) {
  ClipLayout layout;
  const auto& t = session.tracks[track_index];
  for (const auto& c : t.playlists[t.active_playlist].clips) layout.emplace_back(c.id, c.start, c.length);
  return layout;
}

inline const tssn::Clip& clip_at(const tssn::Session& session, std::size_t track_index, std::size_t clip_index) {
  const auto& t = session.tracks[track_index];
  return t.playlists[t.active_playlist].clips[clip_index];
}

}  // namespace tessaphon::engine::testing
