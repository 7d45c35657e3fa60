#include "tessaphon/engine/edit/clip_paste.hpp"

#include <algorithm>
#include <set>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/clip_moves.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/ripple.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/midi/sequence.hpp"

namespace tessaphon::engine {

std::expected<std::vector<std::uint64_t>, std::string> paste_clips(tssn::Session& session, std::uint64_t track,
                                                                   std::int64_t position,
                                                                   std::vector<tssn::Clip> copies,
                                                                   std::int64_t min_length, bool shuffle) {
  std::int64_t extent = 0;
  for (const auto& copy : copies) extent = std::max(extent, clip_end(copy));
  if (shuffle) {
    if (auto room = make_room(session, track, position, std::max(extent, min_length)); !room) {
      return std::unexpected(std::move(room.error()));
    }
  }
  std::vector<std::uint64_t> ids;
  std::vector<PlacedClip> placed;
  ids.reserve(copies.size());
  placed.reserve(copies.size());
  for (auto& copy : copies) {
    const auto id = tssn::allocate_id(session);
    if (!id) return std::unexpected(id.error());
    copy.id = *id;
    copy.start = bounded_start(base::saturating_add(copy.start, position));
    ids.push_back(*id);
    placed.push_back({track, std::move(copy)});
  }
  place_clips(session, std::move(placed));
  return ids;
}

std::size_t delete_clips(tssn::Session& session, std::span<const std::uint64_t> ids, bool ripple) {
  const std::set<std::uint64_t> id_set(ids.begin(), ids.end());
  std::size_t count = 0;
  std::vector<std::uint64_t> holders;
  for (const auto& track : session.tracks) {
    const auto clips = active_clips(track);
    if (std::any_of(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return id_set.contains(c.id); })) {
      holders.push_back(track.id);
    }
  }
  for (const auto track : holders) {
    if (ripple) count += lift_clips(session, track, id_set).size();
    tssn::Playlist* playlist = active_playlist_mut(session, track);
    if (playlist == nullptr) continue;
    count += erase_if(playlist->clips, [&](const tssn::Clip& c) { return id_set.contains(c.id); });
  }
  return count;
}

bool consolidate_midi(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end) {
  const tssn::Track* owner = find_track(session, track);
  if (owner == nullptr || (owner->kind != tssn::TrackKind::Midi && owner->kind != tssn::TrackKind::Instrument)) {
    return false;
  }
  const std::string name = owner->name;
  const std::int64_t origin = ticks_at(session, start);
  midi::Sequence merged;
  for (const auto& copy : copy_track_range(session, track, start, end)) {
    if (copy.muted || copy.content.kind != tssn::ClipContent::Kind::Midi) continue;
    const std::int64_t offset = base::saturating_sub(ticks_at(session, base::saturating_add(start, copy.start)), origin);
    const std::int64_t length = base::saturating_sub(
        base::saturating_sub(ticks_at(session, base::saturating_add(start, clip_end(copy))), origin), offset);
    for (auto note : copy.content.sequence.notes) {
      if (note.start < 0 || note.start >= length) continue;
      note.length = std::min(note.length, base::saturating_sub(length, note.start));
      note.start = base::saturating_add(note.start, offset);
      merged.notes.push_back(note);
    }
    for (auto event : copy.content.sequence.ctrls) {
      if (event.tick < 0 || event.tick >= length) continue;
      event.tick = base::saturating_add(event.tick, offset);
      merged.ctrls.push_back(event);
    }
  }
  midi::sequence_sort_events(merged);
  const auto id = tssn::allocate_id(session);
  if (!id) return false;
  tssn::Clip clip;
  clip.id = *id;
  clip.name = name;
  clip.start = start;
  clip.length = bounded_length(base::saturating_sub(end, start));
  clip.content.kind = tssn::ClipContent::Kind::Midi;
  clip.content.sequence = std::move(merged);
  clip.fade_in = cleared_fade();
  clip.fade_out = cleared_fade();
  place_clip_on_track(session, track, std::move(clip));
  return true;
}

}  // namespace tessaphon::engine
