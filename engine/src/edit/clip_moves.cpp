#include "tessaphon/engine/edit/clip_moves.hpp"

#include <algorithm>
#include <limits>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/ripple.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/engine/session/track_lists.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

bool listed_id(std::span<const std::uint64_t> ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::uint64_t mapped(const TrackMapping& mapping, std::uint64_t track) {
  for (const auto& [from, to] : mapping) {
    if (from == track) return to;
  }
  return track;
}

bool holds_listed_clip(const tssn::Track& track, std::span<const std::uint64_t> ids) {
  const auto clips = active_clips(track);
  return std::any_of(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return listed_id(ids, c.id); });
}

bool accepts_clips_of(tssn::TrackKind destination, tssn::TrackKind own) {
  using K = tssn::TrackKind;
  const bool holds = destination == K::Audio || destination == K::Midi || destination == K::Instrument ||
                     destination == K::Video;
  if (!holds) return false;
  const bool midi_dest = destination == K::Midi || destination == K::Instrument;
  const bool midi_own = own == K::Midi || own == K::Instrument;
  return destination == own || (midi_dest && midi_own);
}

std::vector<ClipSpan> spans_of(const tssn::Session& session, std::uint64_t track) {
  std::vector<ClipSpan> spans;
  if (const tssn::Playlist* playlist = find_active_playlist(session, track)) {
    for (const auto& clip : playlist->clips) spans.push_back({clip.id, clip.start, clip_end(clip), clip_locked(clip)});
    std::stable_sort(spans.begin(), spans.end(), [](const ClipSpan& a, const ClipSpan& b) { return a.start < b.start; });
  }
  return spans;
}

}  // namespace

const tssn::Clip* first_movable_clip(const tssn::Session& session, std::span<const std::uint64_t> ids) {
  const tssn::Clip* best = nullptr;
  for (const auto id : ids) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found || clip_locked(*found->clip)) continue;
    if (best == nullptr || found->clip->start < best->start) best = found->clip;
  }
  return best;
}

std::int64_t snapped_move_delta(const tssn::Session& session, const tssn::Clip& clip, std::int64_t delta,
                                bool relative, std::span<const std::uint64_t> ids) {
  std::int64_t anchor = clip.start;
  if (clip.sync_point >= 0 && clip.sync_point < clip.length) anchor = base::saturating_add(clip.start, clip.sync_point);
  if (relative) anchor = tssn::snap_to_grid_ex(session, anchor, {});
  const std::int64_t target = tssn::snap_to_grid(session, base::saturating_add(anchor, delta), ids);
  return base::saturating_sub(target, anchor);
}

std::optional<TrackMapping> map_tracks_by_offset(const tssn::Session& session, std::span<const std::uint64_t> ids,
                                                 std::uint64_t source, std::uint64_t target) {
  const auto shown = visible_tracks(session, true);
  const auto is_shown = [&](const tssn::Track* t) { return std::find(shown.begin(), shown.end(), t) != shown.end(); };
  bool all_relevant_shown = true;
  for (const auto& track : session.tracks) {
    const bool relevant = track.id == source || track.id == target || holds_listed_clip(track, ids);
    if (relevant && find_track(session, track.id) == &track && !is_shown(&track)) all_relevant_shown = false;
  }
  const auto eligible = all_relevant_shown ? shown : visible_tracks(session, false);
  const auto position_of = [&](std::uint64_t id) -> std::optional<std::ptrdiff_t> {
    const auto it = std::find_if(eligible.begin(), eligible.end(), [&](const tssn::Track* t) { return t->id == id; });
    if (it == eligible.end()) return std::nullopt;
    return it - eligible.begin();
  };
  const auto from = position_of(source);
  const auto to = position_of(target);
  if (!from || !to) return std::nullopt;
  const std::ptrdiff_t offset = *to - *from;
  TrackMapping mapping;
  for (const auto& track : session.tracks) {
    if (!holds_listed_clip(track, ids)) continue;
    const auto own = std::find(eligible.begin(), eligible.end(), &track);
    if (own == eligible.end()) return std::nullopt;
    const std::ptrdiff_t index = (own - eligible.begin()) + offset;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(eligible.size())) return std::nullopt;
    const tssn::Track* destination = eligible[static_cast<std::size_t>(index)];
    if (!accepts_clips_of(destination->kind, track.kind)) return std::nullopt;
    mapping.emplace_back(track.id, destination->id);
  }
  return mapping;
}

std::size_t move_clips_by(tssn::Session& session, std::span<const std::uint64_t> ids, std::int64_t delta,
                          const TrackMapping& mapping) {
  bool any = false;
  std::int64_t earliest = 0;
  for (const auto& track : session.tracks) {
    for (const auto& clip : active_clips(track)) {
      if (!listed_id(ids, clip.id) || clip_locked(clip)) continue;
      earliest = any ? std::min(earliest, clip.start) : clip.start;
      any = true;
    }
  }
  // A clip already before 0 counts as standing at 0, so a leftward move never turns into a jump
  // to the right.
  const std::int64_t applied = std::max(delta, -std::max<std::int64_t>(earliest, 0));
  const bool stays = std::all_of(mapping.begin(), mapping.end(), [](const auto& pair) { return pair.first == pair.second; });
  if (!any || (applied == 0 && stays)) return 0;
  std::vector<PlacedClip> taken;
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const tssn::Track& read = std::as_const(session.tracks)[i];
    if (!holds_listed_clip(read, ids)) continue;
    const std::uint64_t track_id = read.id;
    tssn::Playlist* playlist = active_playlist_mut(session, track_id);
    if (playlist == nullptr || &std::as_const(session.tracks)[i] != find_track(session, track_id)) {
      // A later track sharing the id of an earlier one is not reached by lookups by id.
      continue;
    }
    std::vector<tssn::Clip> kept;
    for (auto& clip : playlist->clips.mut()) {
      if (listed_id(ids, clip.id) && !clip_locked(clip)) {
        tssn::Clip moved = std::move(clip);
        moved.start = bounded_start(base::saturating_add(moved.start, applied));
        taken.push_back({mapped(mapping, track_id), std::move(moved)});
      } else {
        kept.push_back(std::move(clip));
      }
    }
    playlist->clips = std::move(kept);
  }
  const std::size_t count = taken.size();
  place_clips(session, std::move(taken));
  return count;
}

std::vector<TrackMove> group_moves_by_track(const tssn::Session& session, std::span<const std::uint64_t> ids,
                                            const TrackMapping& mapping) {
  std::vector<TrackMove> moves;
  for (const auto& track : session.tracks) {
    for (const auto& clip : active_clips(track)) {
      if (!listed_id(ids, clip.id) || clip_locked(clip)) continue;
      const std::uint64_t destination = mapped(mapping, track.id);
      const auto it = std::find_if(moves.begin(), moves.end(), [&](const TrackMove& m) { return m.destination == destination; });
      if (it == moves.end()) {
        moves.push_back({destination, clip.start});
      } else {
        it->earliest_start = std::min(it->earliest_start, clip.start);
      }
    }
  }
  return moves;
}

std::expected<std::size_t, std::string> move_clips_shuffle(tssn::Session& session, std::span<const std::uint64_t> ids,
                                                           std::int64_t delta, const TrackMapping& mapping) {
  const auto moves = group_moves_by_track(session, ids, mapping);
  std::vector<std::int64_t> landings;
  for (const auto& move : moves) {
    landings.push_back(nearest_clip_boundary(session, move.destination, base::saturating_add(move.earliest_start, delta), ids));
  }
  const std::set<std::uint64_t> id_set(ids.begin(), ids.end());
  std::vector<std::uint64_t> sources;
  for (const auto& track : session.tracks) {
    const auto clips = active_clips(track);
    if (std::any_of(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return id_set.contains(c.id) && !clip_locked(c); })) {
      sources.push_back(track.id);
    }
  }
  std::vector<std::pair<std::uint64_t, LiftedClip>> lifted;
  for (const auto track : sources) {
    for (auto& clip : lift_clips(session, track, id_set)) lifted.emplace_back(mapped(mapping, track), std::move(clip));
  }
  for (std::size_t m = 0; m < moves.size(); ++m) {
    const auto& move = moves[m];
    std::int64_t latest_end = move.earliest_start;
    for (const auto& [destination, item] : lifted) {
      if (destination == move.destination) latest_end = std::max(latest_end, clip_end(item.clip));
    }
    const std::int64_t span = base::saturating_sub(latest_end, move.earliest_start);
    if (auto room = make_room(session, move.destination, landings[m], span); !room) {
      return std::unexpected(std::move(room.error()));
    }
    tssn::Track* target = find_track_mut(session, move.destination);
    if (target == nullptr) continue;
    std::vector<tssn::Clip> arriving;
    for (auto& [destination, item] : lifted) {
      if (destination != move.destination) continue;
      auto clip = std::move(item.clip);
      clip.start = bounded_start(base::saturating_add(base::saturating_sub(clip.start, move.earliest_start), landings[m]));
      for (const auto& point : item.automation) {
        tssn::lane_write_point(tssn::lane_get_or_insert(*target, point.param),
                               base::saturating_add(clip.start, point.offset), point.value);
      }
      arriving.push_back(std::move(clip));
    }
    if (target->active_playlist >= target->playlists.size()) continue;
    auto& playlist = target->playlists[target->active_playlist];
    for (auto& clip : arriving) playlist.clips.push_back(std::move(clip));
    sort_clips_by_start(playlist);
  }
  return lifted.size();
}

std::vector<LiftedClip> lift_clips(tssn::Session& session, std::uint64_t track, const std::set<std::uint64_t>& ids) {
  const auto plan = plan_gap_closing(spans_of(session, track), ids);
  if (plan.gaps.empty()) return {};
  std::vector<LiftedClip> lifted;
  const tssn::Playlist* read = find_active_playlist(session, track);
  for (const auto& gap : plan.gaps) {
    const auto clip = std::find_if(read->clips.begin(), read->clips.end(), [&](const tssn::Clip& c) { return c.id == gap.id; });
    lifted.push_back({*clip, {}});
  }
  for (std::size_t g = 0; g < plan.gaps.size(); ++g) {
    const auto& gap = plan.gaps[g];
    const std::int64_t gap_end = base::saturating_add(gap.start, gap.length);
    if (session.edit.automation_follows_edit && gap.length > 0) {
      const tssn::Track* owner = find_track(session, track);
      if (owner != nullptr && !owner->automation.empty()) {
        for (auto& lane : find_track_mut(session, track)->automation) {
          for (const auto& point : lane.points) {
            if (point.at >= gap.start && point.at < gap_end) {
              lifted[g].automation.push_back({lane.param, base::saturating_sub(point.at, gap.clip_start), point.value});
            }
          }
          tssn::lane_clear_range(lane, gap.start, gap_end);
        }
      }
    }
    shift_automation(session, track, gap_end, gap.shift, gap.limit);
  }
  std::vector<tssn::Clip> kept;
  for (const auto& clip : find_active_playlist(session, track)->clips) {
    const bool gone = std::any_of(plan.gaps.begin(), plan.gaps.end(), [&](const PlannedGap& g) { return g.id == clip.id; });
    if (gone) continue;
    kept.push_back(clip);
    const auto span = std::find_if(plan.spans.begin(), plan.spans.end(), [&](const ClipSpan& s) { return s.id == clip.id; });
    if (span != plan.spans.end()) kept.back().start = span->start;
  }
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  playlist->clips = std::move(kept);
  sort_clips_by_start(*playlist);
  return lifted;
}

GapPlan plan_gap_closing(std::span<const ClipSpan> spans, const std::set<std::uint64_t>& ids) {
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  const auto lifted = [&](const ClipSpan& s) { return !s.locked && ids.contains(s.id); };
  std::vector<std::optional<std::int64_t>> reach_before(spans.size());
  std::optional<std::int64_t> reach;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    reach_before[i] = reach;
    reach = reach ? std::max(*reach, spans[i].end) : spans[i].end;
  }
  GapPlan plan;
  std::int64_t following = 0;
  bool has_following = false;
  bool following_locked = false;
  std::int64_t limit = kNone;
  std::vector<std::int64_t> shift_of(spans.size(), 0);
  for (std::size_t k = spans.size(); k-- > 0;) {
    const auto& span = spans[k];
    if (span.locked) {
      following = span.start;
      limit = span.start;
      has_following = true;
      following_locked = true;
    } else if (!lifted(span)) {
      following = span.start;
      has_following = true;
      following_locked = false;
    } else {
      const std::int64_t gap_start = reach_before[k] ? std::max(span.start, *reach_before[k]) : span.start;
      std::int64_t gap_end = span.end;
      if (has_following && following < gap_end) gap_end = following;
      const std::int64_t length = std::max<std::int64_t>(base::saturating_sub(gap_end, gap_start), 0);
      const std::int64_t shift =
          has_following && !following_locked ? -std::min(length, std::max<std::int64_t>(following, 0)) : 0;
      plan.gaps.push_back({span.id, span.start, gap_start, length, shift, limit});
      shift_of[k] = shift;
      following = base::saturating_add(following, shift);
    }
  }
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const auto& span = spans[i];
    if (span.locked) {
      plan.spans.push_back(span);
      sum = 0;
    } else if (lifted(span)) {
      sum = base::saturating_add(sum, shift_of[i]);
    } else {
      plan.spans.push_back({span.id, base::saturating_add(span.start, sum), base::saturating_add(span.end, sum), false});
    }
  }
  return plan;
}

std::vector<std::int64_t> clip_boundaries(const tssn::Session& session, std::uint64_t track,
                                          std::span<const std::uint64_t> ids) {
  const std::set<std::uint64_t> id_set(ids.begin(), ids.end());
  auto spans = plan_gap_closing(spans_of(session, track), id_set).spans;
  std::stable_sort(spans.begin(), spans.end(), [](const ClipSpan& a, const ClipSpan& b) { return a.start < b.start; });
  const auto inside_another = [&](std::int64_t at) {
    return std::any_of(spans.begin(), spans.end(), [&](const ClipSpan& s) { return s.start < at && s.end > at; });
  };
  std::vector<std::int64_t> edges;
  for (const auto& span : spans) {
    for (const auto at : {span.start, span.end}) {
      if (!inside_another(at)) edges.push_back(at);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

std::int64_t nearest_clip_boundary(const tssn::Session& session, std::uint64_t track, std::int64_t position,
                                   std::span<const std::uint64_t> ids) {
  const auto edges = clip_boundaries(session, track, ids);
  if (edges.empty()) return 0;
  std::int64_t best = edges.front();
  // Distances as unsigned magnitudes so that far positions cannot overflow.
  const auto distance = [&](std::int64_t at) {
    return at > position ? static_cast<std::uint64_t>(at) - static_cast<std::uint64_t>(position)
                         : static_cast<std::uint64_t>(position) - static_cast<std::uint64_t>(at);
  };
  for (const auto at : edges) {
    if (distance(at) < distance(best)) best = at;
  }
  return best;
}

}  // namespace tessaphon::engine
