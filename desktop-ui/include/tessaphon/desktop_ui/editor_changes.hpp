#pragma once
// When a plug-in that the user works on in its own editor has its whole state written into the
// session. Insert parameter edits travel one by one as commands; instrument edits and changes a
// plug-in marks without a parameter edit keep the plug-in pending while it is being changed, and
// its state is saved once, in the first frame in which it is left alone or its editor is closed.
#include <functional>
#include <span>
#include <vector>

#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/playback/plugin_editors.hpp"

namespace tessaphon::desktop_ui {

// What the tracking asks of the playback side.
struct EditorQueries {
  std::function<bool(const playback::PluginKey&)> editor_open;
  std::function<std::vector<playback::PluginStateBytes>(std::span<const playback::PluginKey>)> save_states;
};

// The same questions put to a playback handle.
EditorQueries playback_editor_queries(playback::PlaybackHandle& handle);

struct EditorChanges {
  std::vector<playback::EditorParamEdit> edits;  // this frame's edits, unchanged
  std::vector<playback::PluginStateBytes> saved;
};

// One frame: updates `pending` in place and saves the states of the plug-ins that left it.
EditorChanges track_editor_changes(std::vector<playback::PluginKey>& pending,
                                   std::vector<playback::EditorParamEdit> edits,
                                   std::span<const playback::PluginKey> changed, const EditorQueries& queries);

// The frame's step: edits in insert editors become "mix.insert_param" commands, saved states
// "mix.insert_state" commands. Without playback nothing is pending.
void send_editor_changes(AppState& state);

}  // namespace tessaphon::desktop_ui
