#pragma once
// What the main thread asks of the running plug-ins through a playback handle: their editors, the
// parameter edits and state changes made in them, and their current state for saving. Each call
// holds the handle's main-side lock for its whole run and sends nothing to the audio side.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/playback/main_side.hpp"
#include "tessaphon/playback/playback.hpp"

namespace tessaphon::playback {

// One parameter moved in a plug-in's own editor.
struct EditorParamEdit {
  PluginKey key;
  std::string param_id;
  float value = 0.0f;
  friend bool operator==(const EditorParamEdit&, const EditorParamEdit&) = default;
};

// A plug-in's state as it stands now.
struct PluginStateBytes {
  PluginKey key;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const PluginStateBytes&, const PluginStateBytes&) = default;
};

// Whether the slot has an editor handle at all.
bool playback_locked_query(PlaybackHandle& handle, const PluginKey& key);
// Whether the slot's editor is open; false without a handle.
bool playback_locked_query_2(PlaybackHandle& handle, const PluginKey& key);
// Opens the slot's editor; on success its live state is collected from then on.
std::expected<void, std::string> playback_locked_editor_call(PlaybackHandle& handle, const PluginKey& key);
void close_plugin_editor(PlaybackHandle& handle, const PluginKey& key);
void close_all_plugin_editors(PlaybackHandle& handle);
// Stops asking at the first open editor.
bool any_editor_open(PlaybackHandle& handle);
void set_editor_param(PlaybackHandle& handle, const PluginKey& key, std::string_view param_id, float value);
std::optional<std::string> editor_param_text(PlaybackHandle& handle, const PluginKey& key, std::string_view param_id,
                                             float value);

// Frees what the audio side handed back, then drains every editor's parameter edits, in slot order.
std::vector<EditorParamEdit> take_editor_param_edits(PlaybackHandle& handle);
// The slots whose whole state changed since the last call.
std::vector<PluginKey> changed_plugin_keys(PlaybackHandle& handle);
// The current state of every plug-in that has a state reader, in slot order, leaving out those that
// refused their stored state (until their editor has been opened) and those that give nothing.
std::vector<PluginStateBytes> collect_plugin_states(PlaybackHandle& handle);
// The same for the given slots only.
std::vector<PluginStateBytes> collect_changed_states(PlaybackHandle& handle, std::span<const PluginKey> keys);

}  // namespace tessaphon::playback
