#pragma once
// Small per-track settings: a folder's open state, the VCA a track follows, its elastic audio
// algorithm, object or bed routing, selecting one track, input-only monitoring of record-armed
// tracks, and clearing the clip indicators.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

TrackOutcome track_folder_toggle_command(Engine& engine, const Json& params);
TrackOutcome track_vca_command(Engine& engine, const Json& params);
TrackOutcome track_elastic_command(Engine& engine, const Json& params);
TrackOutcome track_scroll_to_command(Engine& engine, const Json& params);
// Live monitoring state, not part of the document: moves the revision but not the changed mark.
TrackOutcome track_set_record_to_input_only_command(Engine& engine, const Json& params);
TrackOutcome track_clear_clip_indicators_command(Engine& engine, const Json& params);
// Routes tracks as immersive objects or to the bed, kept as "object.{id}" edit flags.
TrackOutcome track_object_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
