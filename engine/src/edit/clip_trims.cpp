#include "tessaphon/engine/edit/clip_trims.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/ripple.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

constexpr double kMaxVideoSeconds = 10'000'000.0;

// Source samples as timeline samples under the clip's stretch.
std::int64_t to_timeline(const tssn::Clip& clip, std::int64_t source_samples) {
  const double ratio = std::isfinite(clip.stretch) && clip.stretch > 0.0 ? clip.stretch : 1.0;
  if (std::abs(ratio - 1.0) < 1e-9) return source_samples;
  return base::round_to_i64(static_cast<double>(source_samples) * ratio);
}

// Where the clip's source material begins and ends on the timeline, when its source is known.
struct MaterialSpan {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

std::optional<MaterialSpan> material_span(const tssn::Session& session, const tssn::Clip& clip) {
  using Kind = tssn::ClipContent::Kind;
  if (clip.content.kind == Kind::Audio) {
    const auto source = std::find_if(session.sources.begin(), session.sources.end(),
                                     [&](const tssn::Source& s) { return s.id == clip.content.source; });
    if (source == session.sources.end()) return std::nullopt;
    const std::int64_t begin = base::saturating_sub(clip.start, to_timeline(clip, clip.content.offset));
    const auto frames = static_cast<std::int64_t>(std::min<std::uint64_t>(source->frames, INT64_MAX));
    return MaterialSpan{begin, base::saturating_add(begin, to_timeline(clip, frames))};
  }
  if (clip.content.kind == Kind::Video) {
    const auto video = std::find_if(session.videos.begin(), session.videos.end(),
                                    [&](const tssn::VideoSource& v) { return v.id == clip.content.source; });
    if (video == session.videos.end()) return std::nullopt;
    const double seconds = std::isfinite(video->duration) ? std::clamp(video->duration, 0.0, kMaxVideoSeconds) : 0.0;
    const std::int64_t length = base::round_to_i64(seconds * session.sample_rate);
    const std::int64_t begin = base::saturating_sub(clip.start, clip.content.offset);
    return MaterialSpan{begin, base::saturating_add(begin, to_timeline(clip, length))};
  }
  return std::nullopt;
}

}  // namespace

void trim_midi_front(tssn::Clip& clip, std::int64_t old_start, const time::TempoMapData& tempo,
                     std::uint32_t sample_rate) {
  if (clip.content.kind != tssn::ClipContent::Kind::Midi) return;
  const std::int64_t h = base::saturating_sub(time::samples_to_tick(tempo, clip.start, sample_rate),
                                              time::samples_to_tick(tempo, old_start, sample_rate));
  if (h == 0) return;
  auto& sequence = clip.content.sequence;
  std::erase_if(sequence.notes, [&](const midi::Note& n) { return n.start < h; });
  std::erase_if(sequence.ctrls, [&](const midi::CtrlEvent& e) { return e.tick < h; });
  for (auto& note : sequence.notes) note.start = base::saturating_sub(note.start, h);
  for (auto& event : sequence.ctrls) event.tick = base::saturating_sub(event.tick, h);
}

std::size_t trim_starts_to(tssn::Session& session, std::uint64_t track, std::int64_t position) {
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  const auto trims = [&](const tssn::Clip& c) { return !clip_locked(c) && c.start < position && position < clip_end(c); };
  if (std::none_of(read->clips.begin(), read->clips.end(), trims)) return 0;
  std::size_t count = 0;
  for (auto& clip : active_playlist_mut(session, track)->clips.mut()) {
    if (!trims(clip)) continue;
    const std::int64_t old_start = clip.start;
    tssn::clip_trim_start(clip, position);
    trim_midi_front(clip, old_start, session.tempo, session.sample_rate);
    ++count;
  }
  return count;
}

std::size_t trim_to_range(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end) {
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  const auto trims = [&](const tssn::Clip& c) {
    const bool overlaps = std::max(start, c.start) < std::min(end, clip_end(c));
    return !clip_locked(c) && overlaps && (c.start < start || clip_end(c) > end);
  };
  if (std::none_of(read->clips.begin(), read->clips.end(), trims)) return 0;
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  std::size_t count = 0;
  for (auto& clip : playlist->clips.mut()) {
    if (!trims(clip)) continue;
    const std::int64_t old_start = clip.start;
    const std::int64_t old_end = clip_end(clip);
    tssn::clip_trim_start(clip, std::max(start, clip.start));
    trim_midi_front(clip, old_start, session.tempo, session.sample_rate);
    clip.length = bounded_length(base::saturating_sub(bounded_start(std::min(end, old_end)), clip.start));
    limit_to_length(clip);
    ++count;
  }
  sort_clips_by_start(*playlist);
  return count;
}

std::optional<tssn::Clip> trim_clip_edges(tssn::Session& session, std::uint64_t clip_id,
                                          std::optional<std::int64_t> new_start, std::optional<std::int64_t> new_end,
                                          bool shuffle) {
  const auto found = tssn::find_clip_by_id(session, clip_id);
  if (!found || found->clip->edit_locked) return std::nullopt;
  const std::uint64_t track = found->track;
  tssn::Clip copy = *found->clip;
  const std::int64_t old_start = copy.start;
  const std::int64_t old_end = clip_end(copy);
  std::int64_t lower = 0;
  std::int64_t upper = kUnboundedRoom;
  if (!shuffle) {
    std::optional<std::int64_t> before;
    std::optional<std::int64_t> after;
    for (const auto& other : find_active_playlist(session, track)->clips) {
      if (&other == found->clip) continue;
      if (other.start < old_start) before = std::max(before.value_or(INT64_MIN), clip_end(other));
      if (other.start > old_start) after = std::min(after.value_or(INT64_MAX), other.start);
    }
    lower = before ? std::max<std::int64_t>(std::min(*before, old_start), 0) : 0;
    if (after) upper = std::max(*after, old_end);
  } else {
    const std::int64_t room = std::max<std::int64_t>(room_before_locked(session, track, old_end), 0);
    lower = base::saturating_sub(old_start, room);
    const std::int64_t reach = base::saturating_add(old_end, room);
    upper = reach == INT64_MAX ? kUnboundedRoom : reach;
  }
  const auto material = material_span(session, copy);
  if (new_start) {
    std::int64_t floor = lower;
    if (material) floor = std::max(floor, std::min(material->begin, old_start));
    tssn::clip_trim_start(copy, std::max(*new_start, floor));
    trim_midi_front(copy, old_start, session.tempo, session.sample_rate);
    if (shuffle) copy.start = old_start;
  }
  if (new_end) {
    std::int64_t limit = upper;
    if (material) limit = std::min(upper, std::max(old_end, material->end));
    const std::int64_t end = bounded_start(std::min(*new_end, limit));
    copy.length = bounded_length(base::saturating_sub(end, copy.start));
    limit_to_length(copy);
  }
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  auto& clips = playlist->clips.mut();
  const auto slot = std::find_if(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return c.id == clip_id; });
  if (slot == clips.end()) return std::nullopt;
  *slot = copy;
  sort_clips_by_start(*playlist);
  if (shuffle) {
    const auto shift = ripple_shift_clips(session, track, base::saturating_add(old_start, 1),
                                          base::saturating_sub(clip_end(copy), old_end));
    shift_automation(session, track, old_end, shift.delta, shift.limit);
  }
  return copy;
}

}  // namespace tessaphon::engine
