#include "tessaphon/engine/core/availability.hpp"

#include <algorithm>

#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"

namespace tessaphon::engine {

namespace {

std::optional<std::string> reason(const char* text) {
  return std::string(text);
}

// The clip a timeline id names: the first one on the active playlists, in session order.
const tssn::Clip* find_active_clip(const tssn::TrackList& tracks, std::uint64_t id) {
  for (const auto& track : tracks) {
    for (const auto& clip : active_clips(track)) {
      if (clip.id == id) return &clip;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> selection_reason(const CheckedState& state) {
  if (state.edit.selected_tracks.empty() && state.edit.selected_clips.empty())
    return reason("nothing is selected");
  return std::nullopt;
}

std::optional<std::string> edit_selection_reason(const CheckedState& state) {
  if (!state.edit.selected_clips.empty()) return std::nullopt;
  if (!state.edit.selected_tracks.empty() && state.edit.selection.start < state.edit.selection.end)
    return std::nullopt;
  return reason("make an edit selection first");
}

std::optional<std::string> tracks_reason(const CheckedState& state) {
  if (state.tracks.empty()) return reason("the session has no tracks");
  return std::nullopt;
}

std::optional<std::string> idle_transport_reason(const CheckedState& state) {
  if (state.transport_running)
    return reason("Stop playback and recording before importing session data");
  return std::nullopt;
}

std::optional<std::string> sync_point_reason(const CheckedState& state) {
  const auto& edit = state.edit;
  const auto ids = edit.selected_clips.empty()
                       ? clips_under_selection(state.tracks, edit.selected_tracks, edit.selection)
                       : edit.selected_clips;
  const bool any = std::any_of(ids.begin(), ids.end(), [&](std::uint64_t id) {
    const auto* clip = find_active_clip(state.tracks, id);
    return clip != nullptr && clip->sync_point != 0;
  });
  if (any) return std::nullopt;
  return reason("no selected clip has a sync point");
}

std::optional<std::string> clip_list_selection_reason(const CheckedState& state) {
  if (state.edit.selected_clips.empty() && state.edit.selected_sources.empty())
    return reason("select clips or files in the Clip List");
  return std::nullopt;
}

std::optional<std::string> clip_list_clip_reason(const CheckedState& state) {
  if (state.edit.selected_clips.empty()) return reason("select a clip in the Clip List");
  return std::nullopt;
}

CheckedState checked_state(const Engine& engine) {
  const auto& session = engine.session();
  return {session.tracks, session.edit, engine.transport.playing || engine.transport.recording};
}

std::optional<std::string> always_available(const Engine&) {
  return std::nullopt;
}
std::optional<std::string> require_selection(const Engine& engine) {
  return selection_reason(checked_state(engine));
}
std::optional<std::string> require_edit_selection(const Engine& engine) {
  return edit_selection_reason(checked_state(engine));
}
std::optional<std::string> require_tracks(const Engine& engine) {
  return tracks_reason(checked_state(engine));
}
std::optional<std::string> require_idle_transport(const Engine& engine) {
  return idle_transport_reason(checked_state(engine));
}
std::optional<std::string> require_sync_point(const Engine& engine) {
  return sync_point_reason(checked_state(engine));
}
std::optional<std::string> require_clip_list_selection(const Engine& engine) {
  return clip_list_selection_reason(checked_state(engine));
}
std::optional<std::string> require_clip_list_clip(const Engine& engine) {
  return clip_list_clip_reason(checked_state(engine));
}

}  // namespace tessaphon::engine
