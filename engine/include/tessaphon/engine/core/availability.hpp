#pragma once
// The availability checks that catalogue records share. Each reads the engine and gives nothing
// (the command can run) or the reason shown to the user, in lower case without a full stop.
#include <optional>
#include <span>
#include <string>

#include "tessaphon/tssn/edit_state.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

class Engine;

// What the checks read of the engine: the open session's tracks and edit state, and whether the
// transport plays or records.
struct CheckedState {
  const tssn::TrackList& tracks;
  const tssn::EditState& edit;
  bool transport_running = false;
};

CheckedState checked_state(const Engine& engine);

std::optional<std::string> always_available(const Engine& engine);
std::optional<std::string> require_selection(const Engine& engine);
std::optional<std::string> require_edit_selection(const Engine& engine);
std::optional<std::string> require_tracks(const Engine& engine);
std::optional<std::string> require_idle_transport(const Engine& engine);
std::optional<std::string> require_sync_point(const Engine& engine);
std::optional<std::string> require_clip_list_selection(const Engine& engine);
std::optional<std::string> require_clip_list_clip(const Engine& engine);

// The same checks over the state alone.
// "nothing is selected": no track and no clip is selected.
std::optional<std::string> selection_reason(const CheckedState& state);
// "make an edit selection first": no clip is selected, and no track is selected or the edit
// range's start is not before its end.
std::optional<std::string> edit_selection_reason(const CheckedState& state);
// "the session has no tracks".
std::optional<std::string> tracks_reason(const CheckedState& state);
// "Stop playback and recording before importing session data".
std::optional<std::string> idle_transport_reason(const CheckedState& state);
// "no selected clip has a sync point": none of the clips the selection names (the selected clips,
// else the clips under the edit selection) has one.
std::optional<std::string> sync_point_reason(const CheckedState& state);
// "select clips or files in the Clip List": no clip and no Clip List file is selected.
std::optional<std::string> clip_list_selection_reason(const CheckedState& state);
// "select a clip in the Clip List": no clip is selected.
std::optional<std::string> clip_list_clip_reason(const CheckedState& state);

}  // namespace tessaphon::engine
