#include "tessaphon/engine/session/clip_queries.hpp"

#include <algorithm>

#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

bool is_audio(const tssn::Clip& clip) {
  return clip.content.kind == tssn::ClipContent::Kind::Audio;
}

bool wholly_within(const tssn::Clip& clip, tssn::Range range) {
  return clip.start >= range.start && clip_end(clip) <= range.end;
}

template <class Visit>
void each_timeline_clip(const tssn::TrackList& tracks, Visit&& visit) {
  for (const auto& track : tracks) {
    for (const auto& playlist : track.playlists) {
      for (const auto& clip : playlist.clips) visit(clip);
    }
  }
}

}  // namespace

std::vector<std::uint64_t> all_timeline_clip_ids(const tssn::TrackList& tracks) {
  std::vector<std::uint64_t> ids;
  each_timeline_clip(tracks, [&](const tssn::Clip& clip) { ids.push_back(clip.id); });
  return ids;
}

std::vector<std::uint64_t> clips_using_sources(const IdSet& sources,
                                               const tssn::TrackList& tracks) {
  std::vector<std::uint64_t> ids;
  for (const auto source : sources) {
    each_timeline_clip(tracks, [&](const tssn::Clip& clip) {
      if (is_audio(clip) && clip.content.source == source) ids.push_back(clip.id);
    });
  }
  return ids;
}

std::vector<std::uint64_t> audio_source_ids(const tssn::TrackList& tracks) {
  std::vector<std::uint64_t> ids;
  each_timeline_clip(tracks, [&](const tssn::Clip& clip) {
    if (is_audio(clip)) ids.push_back(clip.content.source);
  });
  return ids;
}

std::vector<std::weak_ptr<const tssn::SourceAudio>> loaded_audio_handles(
    std::span<const tssn::Clip> clips, const tssn::Session& session) {
  std::vector<std::weak_ptr<const tssn::SourceAudio>> handles;
  for (const auto& clip : clips) {
    if (!is_audio(clip)) continue;
    const auto entry = session.source_audio.find(clip.content.source);
    if (entry != session.source_audio.end()) handles.emplace_back(entry->second);
  }
  return handles;
}

std::vector<const tssn::Clip*> audio_clips_within(std::span<const tssn::Clip> clips,
                                                  tssn::Range range) {
  std::vector<const tssn::Clip*> within;
  for (const auto& clip : clips) {
    if (is_audio(clip) && wholly_within(clip, range)) within.push_back(&clip);
  }
  return within;
}

std::vector<std::pair<std::int64_t, std::int64_t>> audio_spans_within(
    std::span<const tssn::Clip> clips, tssn::Range range) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (const auto& clip : clips) {
    if (!is_audio(clip) || clip.muted) continue;
    const auto lo = std::max(clip.start, range.start);
    const auto hi = std::min(clip_end(clip), range.end);
    if (lo < hi) spans.emplace_back(lo, hi);
  }
  return spans;
}

std::vector<const tssn::Clip*> clips_remaining_after_strip(std::span<const tssn::Clip> clips,
                                                           const IdSet& replaced,
                                                           std::optional<tssn::Range> range) {
  std::vector<const tssn::Clip*> remaining;
  for (const auto& clip : clips) {
    if (replaced.contains(clip.id)) continue;
    if (range && is_audio(clip) && wholly_within(clip, *range)) continue;
    remaining.push_back(&clip);
  }
  return remaining;
}

std::vector<std::uint64_t> audio_clip_sources(const tssn::TrackList& tracks) {
  return audio_source_ids(tracks);
}

std::optional<std::pair<std::uint64_t, std::size_t>> largest_count(
    const std::map<std::uint64_t, std::size_t>& counts) {
  std::optional<std::pair<std::uint64_t, std::size_t>> best;
  for (const auto& [id, count] : counts) {
    if (!best || count >= best->second) best = {id, count};
  }
  return best;
}

}  // namespace tessaphon::engine
