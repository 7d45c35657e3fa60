#include "tessaphon/desktop_ui/editor_changes.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/tssn/base64.hpp"

namespace tessaphon::desktop_ui {

namespace {
constexpr std::int64_t kInstrumentSlot = -1;
constexpr std::string_view kEditorTarget = "tessaphon::app";

void run_editor_command(AppState& state, std::string_view command, const engine::Json& args) {
  const auto result = engine::execute_command(state.engine, command, args);
  if (!result) log::warn(kEditorTarget, "{}", engine::to_text(result.error()));
}
}  // namespace

EditorQueries playback_editor_queries(playback::PlaybackHandle& handle) {
  return EditorQueries{
      [&handle](const playback::PluginKey& key) { return playback::playback_locked_query_2(handle, key); },
      [&handle](std::span<const playback::PluginKey> keys) { return playback::collect_changed_states(handle, keys); },
  };
}

EditorChanges track_editor_changes(std::vector<playback::PluginKey>& pending,
                                   std::vector<playback::EditorParamEdit> edits,
                                   std::span<const playback::PluginKey> changed, const EditorQueries& queries) {
  std::vector<playback::PluginKey> touched;
  const auto touch = [&](const playback::PluginKey& key) {
    if (std::find(touched.begin(), touched.end(), key) == touched.end()) touched.push_back(key);
  };
  for (const auto& edit : edits) {
    if (edit.key.second == kInstrumentSlot) touch(edit.key);
  }
  for (const auto& key : changed) touch(key);
  for (const auto& key : touched) {
    if (std::find(pending.begin(), pending.end(), key) == pending.end()) pending.push_back(key);
  }

  std::vector<playback::PluginKey> staying;
  std::vector<playback::PluginKey> finished;
  for (const auto& key : pending) {
    const bool touched_now = std::find(touched.begin(), touched.end(), key) != touched.end();
    if (touched_now && queries.editor_open(key)) {
      staying.push_back(key);
    } else {
      finished.push_back(key);
    }
  }
  pending = std::move(staying);

  EditorChanges result;
  result.edits = std::move(edits);
  if (!finished.empty()) result.saved = queries.save_states(finished);
  return result;
}

void send_editor_changes(AppState& state) {
  if (!state.playback) {
    state.editor_changes_pending.clear();
    return;
  }
  playback::PlaybackHandle& handle = *state.playback;
  auto edits = playback::take_editor_param_edits(handle);
  const auto changed = playback::changed_plugin_keys(handle);
  const auto changes =
      track_editor_changes(state.editor_changes_pending, std::move(edits), changed, playback_editor_queries(handle));
  for (const auto& edit : changes.edits) {
    if (edit.key.second == kInstrumentSlot) continue;
    run_editor_command(state, "mix.insert_param",
                       {{"track", edit.key.first}, {"slot", edit.key.second}, {"param", edit.param_id},
                        {"value", edit.value}});
  }
  for (const auto& saved : changes.saved) {
    const engine::Json slot = saved.key.second == kInstrumentSlot ? engine::Json("instrument") : engine::Json(saved.key.second);
    run_editor_command(state, "mix.insert_state",
                       {{"track", saved.key.first}, {"slot", slot}, {"state", tssn::base64_encode(saved.bytes)}});
  }
}

}  // namespace tessaphon::desktop_ui
