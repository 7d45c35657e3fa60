#pragma once
// A track's playlists: new empty or duplicated ones, choosing the active one, dropping the
// others, promoting a range of one into the active one, and the target and recent marks kept
// per track in the edit state's values ("playlist.target.{id}", "playlist.recent.{id}").
#include <cstdint>
#include <optional>

#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The track's target playlist: its mark when the mark is a finite number not below 0 (the
// fraction dropped) and names one of the track's playlists; nothing otherwise.
std::optional<std::uint64_t> target_playlist(const tssn::Session& session, std::uint64_t track);

// New and duplicate share a handler and refuse under `track.playlist_new`; {"tracks": [ids]}.
TrackOutcome track_playlist_new_command(Engine& engine, const Json& params);
TrackOutcome track_playlist_duplicate_command(Engine& engine, const Json& params);
TrackOutcome track_playlist_select_command(Engine& engine, const Json& params);
TrackOutcome track_playlist_delete_unused_command(Engine& engine, const Json& params);
// Copies a range of another playlist onto the active one at the same time, over what lies there;
// {"clips": [new ids]}.
TrackOutcome track_playlist_promote_command(Engine& engine, const Json& params);

TrackOutcome track_designate_target_playlist_command(Engine& engine, const Json& params);
TrackOutcome track_show_target_playlist_command(Engine& engine, const Json& params);
TrackOutcome track_toggle_recent_playlist_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
