// Time inserted or cut across the timeline. Locked clips are split and moved like the others:
// the stretch of time belongs to the whole session, not to one clip.
#include "tessaphon/engine/cmd/event/time_commands.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/tssn/list_order.hpp"

namespace tessaphon::engine {

namespace {

void move_clips_from(tssn::Track& track, std::int64_t from, std::int64_t delta) {
  if (track.active_playlist >= track.playlists.size()) return;
  const tssn::Track& reading = track;
  const auto& clips = reading.playlists[track.active_playlist].clips;
  // Only a playlist that has clips to move is taken for writing.
  if (std::none_of(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return c.start >= from; })) return;
  auto& playlist = track.playlists[track.active_playlist];
  for (auto& clip : playlist.clips) {
    if (clip.start >= from) clip.start = base::saturating_add(clip.start, delta);
  }
  tssn::sort_playlist_clips(playlist);
}

}  // namespace

void insert_time(tssn::Session& session, std::int64_t start, std::int64_t length) {
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const std::uint64_t id = session.tracks[i].id;
    separate_at_ignoring_locks(session, id, start);
    auto& track = session.tracks[i];
    move_clips_from(track, start, length);
    for (auto& lane : track.automation) tssn::shift_lane_points(lane, start, length);
  }
  for (auto& location : session.markers) {
    if (location.start >= start) {
      location.start = base::saturating_add(location.start, length);
      location.end = base::saturating_add(location.end, length);
    } else if (location.end > start) {
      location.end = base::saturating_add(location.end, length);
    }
  }
  for (auto& key : session.key_signatures) {
    if (key.first >= start) key.first = base::saturating_add(key.first, length);
  }
}

void cut_time(tssn::Session& session, std::int64_t start, std::int64_t end) {
  const std::int64_t length = base::saturating_sub(end, start);
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const std::uint64_t id = session.tracks[i].id;
    (void)clear_range(session, id, start, end, /*ripple=*/false, /*respect_locks=*/false);
    auto& track = session.tracks[i];
    move_clips_from(track, end, -length);
    for (auto& lane : track.automation) tssn::cut_lane_points(lane, start, end);
  }
  auto& locations = session.markers;
  std::erase_if(locations, [&](const tssn::MemoryLocation& l) { return l.start >= start && l.start < end; });
  for (auto& location : locations) {
    if (location.start >= end) {
      location.start = base::saturating_sub(location.start, length);
      location.end = base::saturating_sub(location.end, length);
    } else if (location.end >= end) {
      location.end = base::saturating_sub(location.end, length);
    } else if (location.end > start) {
      location.end = start;
    }
  }
  auto& keys = session.key_signatures;
  std::erase_if(keys, [&](const tssn::KeySignature& k) { return k.first >= start && k.first < end; });
  for (auto& key : keys) {
    if (key.first >= end) key.first = base::saturating_sub(key.first, length);
  }
}

EventOutcome event_insert_time_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "event.insert_time";
  const auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end)
    return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "give `start` and `length` or `end`"));
  const std::int64_t length = base::saturating_sub(range->end, range->start);
  insert_time(engine.session_mut(), range->start, length);
  Json result = Json::object();
  add_field(result, "inserted", length);
  return result;
}

EventOutcome event_cut_time_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "event.cut_time";
  const auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end)
    return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "selection is empty"));
  cut_time(engine.session_mut(), range->start, range->end);
  Json result = Json::object();
  add_field(result, "removed", base::saturating_sub(range->end, range->start));
  return result;
}

}  // namespace tessaphon::engine
