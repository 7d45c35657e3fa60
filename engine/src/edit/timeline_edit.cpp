#include "tessaphon/engine/edit/timeline_edit.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/engine/edit/auto_clip_names.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {

namespace {

tssn::Playlist* active_playlist(tssn::Session& session, std::uint64_t id) {
  tssn::Track* track = session.tracks.find_if([id](const tssn::Track& t) { return t.id == id; });
  if (track == nullptr || track->active_playlist >= track->playlists.size()) return nullptr;
  return &track->playlists[track->active_playlist];
}

bool locked(const tssn::Clip& clip) {
  return clip.time_locked || clip.edit_locked;
}

void sort_by_start(tssn::Playlist& playlist) {
  std::stable_sort(playlist.clips.begin(), playlist.clips.end(),
                   [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
}

tssn::Fade cleared_fade() {
  return {};
}

}  // namespace

std::optional<std::pair<tssn::Clip, tssn::Clip>> split_clip(const tssn::Clip& clip,
                                                            std::int64_t position,
                                                            std::uint64_t new_id,
                                                            const tssn::Session& session) {
  if (!(clip.start < position && position < clip_end(clip))) return std::nullopt;
  tssn::Clip left = clip;
  tssn::Clip right = clip;
  right.id = new_id;
  tssn::clip_set_end(left, position);
  left.fade_out = cleared_fade();
  tssn::clip_set_start(right, position);
  right.fade_in = cleared_fade();
  if (clip.content.kind == tssn::ClipContent::Kind::Midi) {
    const auto ticks = [&](std::int64_t at) {
      return time::samples_to_tick(session.tempo, at, session.sample_rate);
    };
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
  auto* playlist = active_playlist(session, track);
  if (playlist == nullptr) return 0;
  const auto splits = static_cast<std::size_t>(
      std::count_if(playlist->clips.begin(), playlist->clips.end(), [&](const tssn::Clip& c) {
        return !locked(c) && c.start < position && position < clip_end(c);
      }));
  if (splits == 0) return 0;
  // Ids are taken before anything is split; the first clip split gets the highest of them.
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < splits; ++i) {
    const auto id = tssn::allocate_id(session);
    if (!id) return 0;  // no ids left: nothing is split
    ids.push_back(*id);
  }
  playlist = active_playlist(session, track);
  std::vector<tssn::Clip> clips;
  clips.reserve(playlist->clips.size() + splits);
  for (auto& clip : playlist->clips) {
    if (locked(clip) || !(clip.start < position && position < clip_end(clip))) {
      clips.push_back(std::move(clip));
      continue;
    }
    auto halves = split_clip(clip, position, ids.back(), session);
    ids.pop_back();
    apply_auto_name(session.auto_names, halves->second);
    clips.push_back(std::move(halves->first));
    clips.push_back(std::move(halves->second));
  }
  playlist->clips = std::move(clips);
  sort_by_start(*playlist);
  return splits;
}

void place_clip_on_track(tssn::Session& session, std::uint64_t track, tssn::Clip clip) {
  if (active_playlist(session, track) == nullptr) return;
  const auto start = clip.start;
  const auto end = clip_end(clip);
  if (start < end) {
    separate_at(session, track, start);
    separate_at(session, track, end);
    erase_if(active_playlist(session, track)->clips, [&](const tssn::Clip& c) {
      return !locked(c) && c.start >= start && clip_end(c) <= end;
    });
  }
  auto* playlist = active_playlist(session, track);
  playlist->clips.push_back(std::move(clip));
  sort_by_start(*playlist);
}

}  // namespace tessaphon::engine
