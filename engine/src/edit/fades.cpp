#include "tessaphon/engine/edit/fades.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

// Source material before the clip's start (audio and video offsets; none for MIDI).
std::int64_t head_handle(const tssn::Clip& clip) {
  return clip.content.kind == tssn::ClipContent::Kind::Midi ? 0 : clip.content.offset;
}

// Source material after the clip's end; none for MIDI or an unknown source.
std::int64_t tail_handle(const tssn::Session& session, const tssn::Clip& clip) {
  using Kind = tssn::ClipContent::Kind;
  std::int64_t total = 0;
  if (clip.content.kind == Kind::Audio) {
    const auto it = std::find_if(session.sources.begin(), session.sources.end(),
                                 [&](const tssn::Source& s) { return s.id == clip.content.source; });
    if (it == session.sources.end()) return 0;
    total = static_cast<std::int64_t>(std::min<std::uint64_t>(it->frames, INT64_MAX));
  } else if (clip.content.kind == Kind::Video) {
    const auto it = std::find_if(session.videos.begin(), session.videos.end(),
                                 [&](const tssn::VideoSource& v) { return v.id == clip.content.source; });
    if (it == session.videos.end()) return 0;
    const double seconds = std::isfinite(it->duration) ? std::clamp(it->duration, 0.0, 10'000'000.0) : 0.0;
    total = base::round_to_i64(seconds * session.sample_rate);
  } else {
    return 0;
  }
  return base::saturating_sub(base::saturating_sub(total, clip.content.offset), clip.length);
}

tssn::Fade fade_of(std::int64_t length, tssn::FadeShape shape) { return tssn::Fade{length, shape, 0.0f}; }

}  // namespace

std::size_t create_fades_in_range(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
                                  tssn::FadeShape shape) {
  if (start >= end) return 0;
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  std::map<std::uint64_t, std::int64_t> tails;
  for (const auto& clip : read->clips) tails.emplace(clip.id, tail_handle(session, clip));
  std::vector<tssn::Clip> clips(read->clips.begin(), read->clips.end());
  std::stable_sort(clips.begin(), clips.end(), [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
  std::size_t count = 0;
  std::set<std::uint64_t> crossfaded;
  for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
    auto& left = clips[i];
    auto& right = clips[i + 1];
    const std::int64_t splice = clip_end(left);
    if (splice != right.start || !(start < splice && splice < end)) continue;
    const std::int64_t inside_left = base::saturating_sub(splice, std::max(left.start, start));
    const std::int64_t inside_right = base::saturating_sub(std::min(end, clip_end(right)), splice);
    const auto tail = tails.find(left.id);
    const std::int64_t tail_room = std::max<std::int64_t>(tail == tails.end() ? 0 : tail->second, 0);
    const std::int64_t extend_tail = std::clamp<std::int64_t>(inside_right, 0, tail_room);
    const std::int64_t extend_head = std::clamp<std::int64_t>(inside_left, 0, std::max<std::int64_t>(head_handle(right), 0));
    left.length = bounded_length(base::saturating_add(left.length, extend_tail));
    left.fade_out = fade_of(std::min(base::saturating_add(inside_left, extend_tail), left.length), shape);
    tssn::clip_trim_start(right, base::saturating_sub(right.start, extend_head));
    right.fade_in = fade_of(std::min(base::saturating_add(inside_right, extend_head), right.length), shape);
    crossfaded.insert(left.id);
    crossfaded.insert(right.id);
    ++count;
  }
  for (auto& clip : clips) {
    if (crossfaded.contains(clip.id)) continue;
    const std::int64_t clip_stop = clip_end(clip);
    if (clip.start >= start && clip.start < end && clip_stop > end) {
      clip.fade_in = fade_of(base::saturating_sub(end, clip.start), shape);
      ++count;
    } else if (clip_stop > start && clip_stop <= end && clip.start < start) {
      clip.fade_out = fade_of(base::saturating_sub(clip_stop, start), shape);
      ++count;
    }
  }
  active_playlist_mut(session, track)->clips = std::move(clips);
  return count;
}

std::size_t delete_fades_in_range(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end) {
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  const auto chosen = [&](const tssn::Clip& c) {
    if (start < end) return c.start < end && clip_end(c) > start;
    return c.start <= start && clip_end(c) > start;
  };
  std::vector<tssn::Clip> clips(read->clips.begin(), read->clips.end());
  std::vector<char> selected(clips.size(), 0);
  std::size_t count = 0;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (!chosen(clips[i])) continue;
    selected[i] = 1;
    if (clips[i].fade_in.len > 0 || clips[i].fade_out.len > 0) ++count;
    clips[i].fade_in = cleared_fade();
    clips[i].fade_out = cleared_fade();
  }
  // Sort the selection marks along with the clips.
  std::vector<std::size_t> order(clips.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return clips[a].start < clips[b].start; });
  std::vector<tssn::Clip> sorted;
  std::vector<char> marks;
  sorted.reserve(clips.size());
  for (const auto i : order) {
    sorted.push_back(std::move(clips[i]));
    marks.push_back(selected[i]);
  }
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    auto& current = sorted[i];
    auto& next = sorted[i + 1];
    if (!(marks[i] || marks[i + 1])) continue;
    const std::int64_t current_end = clip_end(current);
    if (next.start >= current_end) continue;
    // One clip inside the other: cutting at the middle would throw away the outer clip's
    // material behind the inner one, so both only lose their fades.
    if (clip_end(next) < current_end) continue;
    const std::int64_t overlap = base::saturating_sub(current_end, next.start);
    const std::int64_t middle = bounded_start(base::saturating_add(next.start, overlap / 2));
    current.length = bounded_length(base::saturating_sub(middle, current.start));
    limit_to_length(current);
    tssn::clip_trim_start(next, middle);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
  active_playlist_mut(session, track)->clips = std::move(sorted);
  return count;
}

}  // namespace tessaphon::engine
