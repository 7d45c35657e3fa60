#include "tessaphon/engine/session/track_queries.hpp"

#include "tessaphon/tssn/session_edit.hpp"

#include <algorithm>

#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

// Whether an ancestor of `track` is one of `folders`, leaving `self` out.
bool nested_in_any(const tssn::TrackList& tracks, const TrackPositions& positions,
                   const tssn::Track& track, const std::set<std::uint64_t>& folders,
                   std::optional<std::uint64_t> self = std::nullopt) {
  const auto ancestors = folder_ancestors(tracks, positions, track);
  return std::any_of(ancestors.begin(), ancestors.end(), [&](std::uint64_t folder) {
    return folder != self && folders.contains(folder);
  });
}

bool is_midi(const tssn::Track& t) {
  return t.kind == tssn::TrackKind::Midi || t.kind == tssn::TrackKind::Instrument;
}

}  // namespace

std::vector<std::uint64_t> midi_track_ids(const tssn::TrackList& tracks) {
  return track_ids_where(tracks, is_midi);
}

std::vector<std::uint64_t> record_armed_track_ids(const tssn::TrackList& tracks) {
  return track_ids_where(tracks, [](const tssn::Track& t) { return t.mixer.record_arm; });
}

std::vector<std::uint64_t> vca_master_ids(const tssn::TrackList& tracks) {
  return track_ids_where(tracks,
                         [](const tssn::Track& t) { return t.kind == tssn::TrackKind::Vca; });
}

std::vector<std::uint64_t> vca_member_ids(const tssn::TrackList& tracks, std::uint64_t vca) {
  return track_ids_where(tracks, [&](const tssn::Track& t) { return t.mixer.vca == vca; });
}

std::vector<std::uint64_t> unhidden_track_ids(const tssn::TrackList& tracks) {
  return track_ids_where(tracks, [](const tssn::Track& t) { return !t.hidden; });
}

std::vector<std::uint64_t> track_ids_in(const tssn::TrackList& tracks, const IdSet& ids) {
  return track_ids_where(tracks, [&](const tssn::Track& t) { return ids.contains(t.id); });
}

std::vector<std::uint64_t> tracks_with_movable_clips(const tssn::TrackList& tracks,
                                                     const IdSet& clips) {
  return track_ids_where(tracks, [&](const tssn::Track& t) {
    const auto active = active_clips(t);
    return std::any_of(active.begin(), active.end(), [&](const tssn::Clip& c) {
      return clips.contains(c.id) && !c.time_locked && !c.edit_locked;
    });
  });
}

std::vector<std::uint64_t> folder_ancestors(const tssn::TrackList& tracks,
                                            const tssn::Track& track) {
  std::vector<std::uint64_t> ancestors;
  std::optional<std::uint64_t> next = track.folder;
  while (next && ancestors.size() < kFolderDepth) {
    ancestors.push_back(*next);
    const auto* folder = tssn::find_track(tracks, *next);
    if (folder == nullptr) break;
    next = folder->folder;
  }
  return ancestors;
}

TrackPositions track_positions(const tssn::TrackList& tracks) {
  TrackPositions positions;
  positions.reserve(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) positions.emplace(tracks[i].id, i);
  return positions;
}

std::vector<std::uint64_t> folder_ancestors(const tssn::TrackList& tracks,
                                            const TrackPositions& positions,
                                            const tssn::Track& track) {
  std::vector<std::uint64_t> ancestors;
  std::optional<std::uint64_t> next = track.folder;
  while (next && ancestors.size() < kFolderDepth) {
    ancestors.push_back(*next);
    const auto at = positions.find(*next);
    if (at == positions.end()) break;
    next = tracks[at->second].folder;
  }
  return ancestors;
}

std::vector<tssn::Track> tracks_except_master(const tssn::TrackList& tracks) {
  std::vector<tssn::Track> copies;
  for (const auto& track : tracks) {
    if (track.kind != tssn::TrackKind::Master) copies.push_back(track);
  }
  return copies;
}

std::vector<std::uint64_t> top_level_tracks(std::span<const std::uint64_t> ids,
                                            const tssn::TrackList& tracks) {
  const auto positions = track_positions(tracks);
  const std::set<std::uint64_t> listed(ids.begin(), ids.end());
  std::vector<std::uint64_t> top;
  for (const auto id : ids) {
    const auto at = positions.find(id);
    const bool nested =
        at != positions.end() && nested_in_any(tracks, positions, tracks[at->second], listed, id);
    if (!nested) top.push_back(id);
  }
  return top;
}

std::vector<tssn::Track> tracks_with_contents(std::span<const std::uint64_t> ids,
                                              std::uint64_t destination,
                                              const tssn::TrackList& tracks) {
  const auto positions = track_positions(tracks);
  const std::set<std::uint64_t> listed(ids.begin(), ids.end());
  std::vector<tssn::Track> copies;
  for (const auto& track : tracks) {
    if (track.id == destination) continue;
    if (listed.contains(track.id) || nested_in_any(tracks, positions, track, listed))
      copies.push_back(track);
  }
  return copies;
}

std::vector<tssn::Track> folder_with_contents(std::uint64_t id, const tssn::TrackList& tracks) {
  const auto positions = track_positions(tracks);
  const std::set<std::uint64_t> folder{id};
  std::vector<tssn::Track> copies;
  for (const auto& track : tracks) {
    if (track.id == id || nested_in_any(tracks, positions, track, folder)) copies.push_back(track);
  }
  return copies;
}

std::vector<std::uint64_t> expand_edit_groups(std::span<const tssn::Group> groups,
                                              const std::set<std::uint64_t>& tracks) {
  std::vector<std::uint64_t> members;
  for (const auto& group : groups) {
    if (!group.edit || !group.active) continue;
    const bool touched = std::any_of(group.members.begin(), group.members.end(),
                                     [&](std::uint64_t id) { return tracks.contains(id); });
    if (touched) members.insert(members.end(), group.members.begin(), group.members.end());
  }
  return members;
}

}  // namespace tessaphon::engine
