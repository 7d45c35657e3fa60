#pragma once
// Which tracks a command acts on: tracks by kind, by VCA, by visibility, by set, the tracks that
// hold movable clips, the members of the edit groups they touch, and tracks taken together with
// everything inside the folders among them.
// Pure: the session is read, never changed; an empty result is the command's to judge.
#include <cstdint>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "tessaphon/engine/edit/list_pruning.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// How deep folder links are followed; links that form a loop end there too.
inline constexpr std::size_t kFolderDepth = 64;

// The ids of the tracks that pass `test`, in session order.
template <class Test>
std::vector<std::uint64_t> track_ids_where(const tssn::TrackList& tracks, Test&& test) {
  std::vector<std::uint64_t> ids;
  for (const auto& track : tracks) {
    if (test(track)) ids.push_back(track.id);
  }
  return ids;
}

// MIDI and instrument tracks.
std::vector<std::uint64_t> midi_track_ids(const tssn::TrackList& tracks);
// The tracks whose record-arm state is on, of any kind.
std::vector<std::uint64_t> record_armed_track_ids(const tssn::TrackList& tracks);
std::vector<std::uint64_t> vca_master_ids(const tssn::TrackList& tracks);
// The tracks assigned to the VCA master `vca`.
std::vector<std::uint64_t> vca_member_ids(const tssn::TrackList& tracks, std::uint64_t vca);
// The tracks that are not hidden.
std::vector<std::uint64_t> unhidden_track_ids(const tssn::TrackList& tracks);
std::vector<std::uint64_t> track_ids_in(const tssn::TrackList& tracks, const IdSet& ids);
// The tracks whose active playlist holds a clip of `clips` that is neither time- nor edit-locked.
std::vector<std::uint64_t> tracks_with_movable_clips(const tssn::TrackList& tracks,
                                                     const IdSet& clips);

// The folders above a track, nearest first: its `folder`, that track's `folder` and so on, ending
// at a track without one, at an id that names no track, or after 64.
std::vector<std::uint64_t> folder_ancestors(const tssn::TrackList& tracks,
                                            const tssn::Track& track);

// Each track id's place in the list (the first track with that id), so that walks over many
// tracks look folders up without scanning the list.
using TrackPositions = std::unordered_map<std::uint64_t, std::size_t>;
TrackPositions track_positions(const tssn::TrackList& tracks);
// As above, with the folders looked up in `positions` (built from the same list).
std::vector<std::uint64_t> folder_ancestors(const tssn::TrackList& tracks,
                                            const TrackPositions& positions,
                                            const tssn::Track& track);

// Copies of every track that is not a master track.
std::vector<tssn::Track> tracks_except_master(const tssn::TrackList& tracks);
// The listed ids not nested in another listed id, in list order (ids that name no track stay).
std::vector<std::uint64_t> top_level_tracks(std::span<const std::uint64_t> ids,
                                            const tssn::TrackList& tracks);
// Copies of the tracks that are listed or nested in a listed track, in session order, leaving out
// the destination folder itself.
std::vector<tssn::Track> tracks_with_contents(std::span<const std::uint64_t> ids,
                                              std::uint64_t destination,
                                              const tssn::TrackList& tracks);
// Copies of the track `id` and of every track nested in it, in session order.
std::vector<tssn::Track> folder_with_contents(std::uint64_t id, const tssn::TrackList& tracks);

// The members of every active edit group that has a member in `tracks`, group by group, all
// members of each (those already in `tracks` too, repeats kept).
std::vector<std::uint64_t> expand_edit_groups(std::span<const tssn::Group> groups,
                                              const std::set<std::uint64_t>& tracks);

}  // namespace tessaphon::engine
