#include "tessaphon/playback/plugin_editors.hpp"

#include <algorithm>
#include <mutex>

#include "lib/handle_state.hpp"

namespace tessaphon::playback {

namespace {

// Runs `work` on the handle's main side under its lock.
template <class Work>
auto with_main_side(PlaybackHandle& handle, Work&& work) {
  PlaybackHandle::State& state = handle.state();
  std::lock_guard lock(state.main_lock);
  return work(state.main_side);
}

dsp::PluginEditorHandle* editor_of(PlaybackMainSide& main_side, const PluginKey& key) {
  const auto found = main_side.editors.find(key);
  return found == main_side.editors.end() ? nullptr : found->second.get();
}

std::vector<PluginStateBytes> states_where(PlaybackMainSide& main_side, auto&& wanted) {
  std::vector<PluginStateBytes> out;
  for (const auto& [key, reader] : main_side.states) {
    if (!reader || main_side.refused_state.contains(key) || !wanted(key)) continue;
    if (auto bytes = reader->save_state()) out.push_back({key, std::move(*bytes)});
  }
  return out;
}

}  // namespace

bool playback_locked_query(PlaybackHandle& handle, const PluginKey& key) {
  return with_main_side(handle, [&](PlaybackMainSide& side) { return editor_of(side, key) != nullptr; });
}

bool playback_locked_query_2(PlaybackHandle& handle, const PluginKey& key) {
  return with_main_side(handle, [&](PlaybackMainSide& side) {
    const dsp::PluginEditorHandle* editor = editor_of(side, key);
    return editor != nullptr && editor->is_open();
  });
}

std::expected<void, std::string> playback_locked_editor_call(PlaybackHandle& handle, const PluginKey& key) {
  return with_main_side(handle, [&](PlaybackMainSide& side) { return open_plugin_editor(side, key); });
}

void close_plugin_editor(PlaybackHandle& handle, const PluginKey& key) {
  with_main_side(handle, [&](PlaybackMainSide& side) {
    if (dsp::PluginEditorHandle* editor = editor_of(side, key)) editor->close();
  });
}

void close_all_plugin_editors(PlaybackHandle& handle) {
  with_main_side(handle, [](PlaybackMainSide& side) {
    for (auto& [key, editor] : side.editors)
      if (editor) editor->close();
  });
}

bool any_editor_open(PlaybackHandle& handle) {
  return with_main_side(handle, [](PlaybackMainSide& side) {
    return std::ranges::any_of(side.editors, [](const auto& entry) { return entry.second && entry.second->is_open(); });
  });
}

void set_editor_param(PlaybackHandle& handle, const PluginKey& key, std::string_view param_id, float value) {
  with_main_side(handle, [&](PlaybackMainSide& side) {
    if (dsp::PluginEditorHandle* editor = editor_of(side, key)) editor->set_param(param_id, value);
  });
}

std::optional<std::string> editor_param_text(PlaybackHandle& handle, const PluginKey& key, std::string_view param_id,
                                             float value) {
  return with_main_side(handle, [&](PlaybackMainSide& side) -> std::optional<std::string> {
    const dsp::PluginEditorHandle* editor = editor_of(side, key);
    if (editor == nullptr) return std::nullopt;
    return editor->value_text(param_id, value);
  });
}

std::vector<EditorParamEdit> take_editor_param_edits(PlaybackHandle& handle) {
  return with_main_side(handle, [](PlaybackMainSide& side) {
    collect_returned(side);
    std::vector<EditorParamEdit> edits;
    for (auto& [key, editor] : side.editors) {
      if (!editor) continue;
      for (dsp::ParamChange& change : editor->take_param_changes())
        edits.push_back({key, std::move(change.id), change.value});
    }
    return edits;
  });
}

std::vector<PluginKey> changed_plugin_keys(PlaybackHandle& handle) {
  return with_main_side(handle, [](PlaybackMainSide& side) {
    std::vector<PluginKey> keys;
    for (auto& [key, editor] : side.editors)
      if (editor && editor->take_state_dirty()) keys.push_back(key);
    return keys;
  });
}

std::vector<PluginStateBytes> collect_plugin_states(PlaybackHandle& handle) {
  return with_main_side(handle, [](PlaybackMainSide& side) { return states_where(side, [](const PluginKey&) { return true; }); });
}

std::vector<PluginStateBytes> collect_changed_states(PlaybackHandle& handle, std::span<const PluginKey> keys) {
  return with_main_side(handle, [&](PlaybackMainSide& side) {
    return states_where(side, [&](const PluginKey& key) { return std::ranges::find(keys, key) != keys.end(); });
  });
}

}  // namespace tessaphon::playback
