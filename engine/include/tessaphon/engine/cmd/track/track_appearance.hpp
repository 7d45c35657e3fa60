#pragma once
// How tracks are named and shown: name (with a routing folder's bus), comments, height and its
// preset steps, lane view and colour.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// The longest name `track.rename` stores, in characters.
inline constexpr std::size_t kTrackNameLimit = 64;

TrackOutcome track_rename_command(Engine& engine, const Json& params);
TrackOutcome track_comments_command(Engine& engine, const Json& params);
TrackOutcome track_height_command(Engine& engine, const Json& params);
TrackOutcome track_height_up_command(Engine& engine, const Json& params);
TrackOutcome track_height_down_command(Engine& engine, const Json& params);
TrackOutcome track_view_command(Engine& engine, const Json& params);
TrackOutcome track_color_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
