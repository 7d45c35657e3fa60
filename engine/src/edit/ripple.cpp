#include "tessaphon/engine/edit/ripple.hpp"

#include <algorithm>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

std::expected<void, std::string> make_room(tssn::Session& session, std::uint64_t track, std::int64_t position,
                                           std::int64_t length) {
  if (length <= 0) return {};
  if (const tssn::Playlist* playlist = find_active_playlist(session, track)) {
    const auto covering = std::count_if(playlist->clips.begin(), playlist->clips.end(), [&](const tssn::Clip& c) {
      return c.start <= position && position < clip_end(c);
    });
    if (covering >= 2) return std::unexpected(std::string("can't make room inside a crossfade"));
  }
  if (room_before_locked(session, track, position) < length) {
    return std::unexpected(std::string("not enough room before a locked clip"));
  }
  separate_at(session, track, position);
  const auto shift = ripple_shift_clips(session, track, position, length);
  shift_automation(session, track, position, shift.delta, shift.limit);
  return {};
}

std::int64_t room_before_locked(const tssn::Session& session, std::uint64_t track, std::int64_t position) {
  const tssn::Playlist* playlist = find_active_playlist(session, track);
  if (playlist == nullptr) return kUnboundedRoom;
  std::int64_t locked_start = kUnboundedRoom;
  bool any_locked = false;
  for (const auto& clip : playlist->clips) {
    if (clip_locked(clip) && clip_end(clip) > position) {
      locked_start = std::min(locked_start, clip.start);
      any_locked = true;
    }
  }
  if (!any_locked) return kUnboundedRoom;
  std::int64_t reach = position;
  bool any_reaching = false;
  for (const auto& clip : playlist->clips) {
    if (clip.start < locked_start && clip_end(clip) > position) {
      reach = any_reaching ? std::max(reach, clip_end(clip)) : clip_end(clip);
      any_reaching = true;
    }
  }
  return base::saturating_sub(locked_start, reach);
}

RippleShift ripple_shift_clips(tssn::Session& session, std::uint64_t track, std::int64_t position,
                               std::int64_t delta) {
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return {0, kUnboundedRoom};
  std::int64_t limit = kUnboundedRoom;
  for (const auto& clip : read->clips) {
    if (clip_locked(clip) && clip.start >= position) limit = std::min(limit, clip.start);
  }
  const auto moves = [&](const tssn::Clip& c) { return c.start >= position && c.start < limit && !clip_locked(c); };
  bool any = false;
  std::int64_t earliest = 0;
  for (const auto& clip : read->clips) {
    if (!moves(clip)) continue;
    earliest = any ? std::min(earliest, clip.start) : clip.start;
    any = true;
  }
  // A clip already before 0 counts as standing at 0.
  const std::int64_t applied = std::max(delta, -std::max<std::int64_t>(earliest, 0));
  if (applied == 0 || !any) return {applied, limit};
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  for (auto& clip : playlist->clips.mut()) {
    if (moves(clip)) clip.start = bounded_start(base::saturating_add(clip.start, applied));
  }
  sort_clips_by_start(*playlist);
  return {applied, limit};
}

void shift_automation(tssn::Session& session, std::uint64_t track, std::int64_t position, std::int64_t delta,
                      std::int64_t limit) {
  if (delta == 0 || !session.edit.automation_follows_edit) return;
  const tssn::Track* read = find_track(session, track);
  if (read == nullptr || read->automation.empty()) return;
  const std::int64_t swallowed_from = base::saturating_add(position, delta);
  for (auto& lane : find_track_mut(session, track)->automation) {
    auto& points = lane.points;
    if (delta < 0) {
      std::erase_if(points, [&](const tssn::AutomationPoint& p) { return p.at >= swallowed_from && p.at < position; });
    }
    for (auto& point : points) {
      if (point.at >= position && point.at < limit) point.at = base::saturating_add(point.at, delta);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const tssn::AutomationPoint& a, const tssn::AutomationPoint& b) { return a.at < b.at; });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const tssn::AutomationPoint& a, const tssn::AutomationPoint& b) { return a.at == b.at; }),
                 points.end());
  }
}

}  // namespace tessaphon::engine
