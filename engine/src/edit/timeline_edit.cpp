#include "tessaphon/engine/edit/timeline_edit.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/auto_clip_names.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/ripple.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

bool strictly_inside(const tssn::Clip& clip, std::int64_t position) {
  return clip.start < position && position < clip_end(clip);
}

std::size_t split_playlist_at(tssn::Session& session, std::uint64_t track, std::int64_t position,
                              bool respect_locks) {
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return 0;
  const auto cut = [&](const tssn::Clip& c) {
    return strictly_inside(c, position) && !(respect_locks && clip_locked(c));
  };
  const auto splits = static_cast<std::size_t>(std::count_if(read->clips.begin(), read->clips.end(), cut));
  if (splits == 0) return 0;
  std::vector<std::uint64_t> ids;
  ids.reserve(splits);
  for (std::size_t i = 0; i < splits; ++i) {
    const auto id = tssn::allocate_id(session);
    if (!id) return 0;  // the id space is exhausted: nothing is split
    ids.push_back(*id);
  }
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  if (!playlist->clips.writable_in_place()) {
    // A shared list is copied once, with room for the pieces and for a few more splits, so the
    // following steps of the same command edit it in place.
    constexpr std::size_t kSpare = 16;
    std::vector<tssn::Clip> copy;
    copy.reserve(playlist->clips.size() + splits + kSpare);
    for (const auto& clip : playlist->clips.get()) {
      if (!cut(clip)) {
        copy.push_back(clip);
        continue;
      }
      auto halves = split_clip(clip, position, ids.back(), session.tempo, session.sample_rate);
      ids.pop_back();
      apply_auto_name(session.auto_names, halves->second);
      copy.push_back(std::move(halves->first));
      copy.push_back(std::move(halves->second));
    }
    playlist->clips = std::move(copy);
  } else {
    auto& clips = playlist->clips.mut();
    for (std::size_t i = 0; i < clips.size(); ++i) {
      if (!cut(clips[i])) continue;
      auto halves = split_clip(clips[i], position, ids.back(), session.tempo, session.sample_rate);
      ids.pop_back();
      apply_auto_name(session.auto_names, halves->second);
      clips[i] = std::move(halves->first);
      clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(halves->second));
      ++i;
    }
  }
  sort_clips_by_start(*playlist);
  return splits;
}

}  // namespace

std::optional<std::pair<tssn::Clip, tssn::Clip>> split_clip(const tssn::Clip& clip, std::int64_t position,
                                                            std::uint64_t new_id, const time::TempoMapData& tempo,
                                                            std::uint32_t sample_rate) {
  if (!strictly_inside(clip, position)) return std::nullopt;
  tssn::Clip left = clip;
  tssn::Clip right = clip;
  right.id = new_id;
  left.length = bounded_length(base::saturating_sub(position, clip.start));
  limit_to_length(left);
  left.fade_out = cleared_fade();
  tssn::clip_trim_start(right, position);
  right.fade_in = cleared_fade();
  if (clip.content.kind == tssn::ClipContent::Kind::Midi) {
    const auto ticks = [&](std::int64_t at) { return time::samples_to_tick(tempo, at, sample_rate); };
    const auto cut = base::saturating_sub(ticks(position), ticks(clip.start));
    auto& l = left.content.sequence;
    auto& r = right.content.sequence;
    std::erase_if(l.notes, [&](const midi::Note& n) { return n.start >= cut; });
    std::erase_if(l.ctrls, [&](const midi::CtrlEvent& e) { return e.tick >= cut; });
    std::erase_if(r.notes, [&](const midi::Note& n) { return n.start < cut; });
    std::erase_if(r.ctrls, [&](const midi::CtrlEvent& e) { return e.tick < cut; });
    for (auto& note : r.notes) note.start = base::saturating_sub(note.start, cut);
    for (auto& event : r.ctrls) event.tick = base::saturating_sub(event.tick, cut);
  }
  return std::pair{std::move(left), std::move(right)};
}

void apply_auto_name(tssn::AutoNames& rules, tssn::Clip& clip) {
  if (!clip.auto_name) return;
  const auto rule = rules.find(*clip.auto_name);
  if (rule == rules.end()) return;
  auto& r = rule->second;
  clip.name = auto_name_text(r, 0);
  if (r.number != std::numeric_limits<std::uint64_t>::max()) ++r.number;
}

std::size_t separate_at(tssn::Session& session, std::uint64_t track, std::int64_t position) {
  return split_playlist_at(session, track, position, true);
}

std::size_t separate_at_ignoring_locks(tssn::Session& session, std::uint64_t track, std::int64_t position) {
  return split_playlist_at(session, track, position, false);
}

std::vector<tssn::Clip> clear_range(tssn::Session& session, std::uint64_t track, std::int64_t start,
                                    std::int64_t end, bool ripple, bool respect_locks) {
  if (start >= end) return {};
  const tssn::Playlist* read = find_active_playlist(session, track);
  if (read == nullptr) return {};
  const bool touches = std::any_of(read->clips.begin(), read->clips.end(),
                                   [&](const tssn::Clip& c) { return c.start < end && clip_end(c) > start; });
  std::vector<tssn::Clip> removed;
  if (touches) {
    split_playlist_at(session, track, start, respect_locks);
    split_playlist_at(session, track, end, respect_locks);
    const auto goes = [&](const tssn::Clip& c) {
      return c.start >= start && clip_end(c) <= end && !(respect_locks && clip_locked(c));
    };
    read = find_active_playlist(session, track);
    if (std::any_of(read->clips.begin(), read->clips.end(), goes)) {
      auto& clips = active_playlist_mut(session, track)->clips.mut();
      std::size_t kept = 0;
      for (std::size_t i = 0; i < clips.size(); ++i) {
        if (goes(clips[i])) {
          removed.push_back(std::move(clips[i]));
          removed.back().start = base::saturating_sub(removed.back().start, start);
        } else {
          if (kept != i) clips[kept] = std::move(clips[i]);
          ++kept;
        }
      }
      clips.resize(kept);
    }
  }
  if (ripple) {
    read = find_active_playlist(session, track);
    const bool blocked = std::any_of(read->clips.begin(), read->clips.end(), [&](const tssn::Clip& c) {
      return clip_locked(c) && c.start < end && clip_end(c) > start;
    });
    if (!blocked) {
      const auto shift = ripple_shift_clips(session, track, end, base::saturating_sub(0, base::saturating_sub(end, start)));
      shift_automation(session, track, end, shift.delta, shift.limit);
    }
  }
  return removed;
}

tssn::Clip new_midi_clip(std::uint64_t id, std::string name, std::int64_t start, std::int64_t length,
                         midi::Sequence sequence) {
  tssn::Clip clip;
  clip.id = id;
  clip.name = std::move(name);
  clip.start = start;
  clip.length = std::max<std::int64_t>(length, 1);
  clip.content.kind = tssn::ClipContent::Kind::Midi;
  clip.content.sequence = std::move(sequence);
  return clip;
}

void place_clip_on_track(tssn::Session& session, std::uint64_t track, tssn::Clip clip) {
  std::vector<PlacedClip> one;
  one.push_back({track, std::move(clip)});
  place_clips(session, std::move(one));
}

void place_clips(tssn::Session& session, std::vector<PlacedClip> clips) {
  for (const auto& placed : clips) {
    clear_range(session, placed.track, placed.clip.start, clip_end(placed.clip), false, true);
  }
  // Appending a track's clips in list order and sorting once (stable) gives the order that a
  // sort after each append would.
  std::vector<std::uint64_t> touched;
  for (auto& placed : clips) {
    tssn::Playlist* playlist = active_playlist_mut(session, placed.track);
    if (playlist == nullptr) continue;
    const bool in_order = playlist->clips.empty() || playlist->clips.get().back().start <= placed.clip.start;
    playlist->clips.push_back(std::move(placed.clip));
    if (!in_order && std::find(touched.begin(), touched.end(), placed.track) == touched.end()) {
      touched.push_back(placed.track);
    }
  }
  for (const auto track : touched) sort_clips_by_start(*active_playlist_mut(session, track));
}

}  // namespace tessaphon::engine
