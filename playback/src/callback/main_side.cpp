#include "tessaphon/playback/main_side.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tessaphon/log/log.hpp"
#include "tessaphon/mix/plugin_instantiation.hpp"

namespace tessaphon::playback {

namespace {
constexpr std::string_view kCallbackTarget = "tessaphon_playback::callback";
// A session rate this close to the instances' rate keeps them.
constexpr float kRateTolerance = 0.5f;
}  // namespace

void collect_returned(PlaybackMainSide& main_side) {
  while (auto pieces = main_side.retired_rx.try_receive()) {
    for (const dsp::PluginBox& piece : *pieces) {
      if (piece) log::debug(kCallbackTarget, "plugin instance released: {}", piece->descriptor().name);
    }
  }
  if (main_side.snapshot_rx)
    while (main_side.snapshot_rx->try_receive()) {
    }
}

std::vector<std::uint64_t> update_known_tracks(PlaybackMainSide& main_side, const tssn::Session& session) {
  std::set<std::uint64_t> now;
  for (const tssn::Track& t : session.tracks) now.insert(t.id);
  std::vector<std::uint64_t> left;
  std::ranges::set_difference(main_side.known_tracks, now, std::back_inserter(left));
  main_side.known_tracks = std::move(now);
  return left;
}

void forget_plugin(PlaybackMainSide& main_side, const PluginKey& key) {
  main_side.instances.erase(key);
  main_side.states.erase(key);
  main_side.refused_state.erase(key);
  if (auto found = main_side.editors.find(key); found != main_side.editors.end()) {
    if (found->second) found->second->close();
    main_side.editors.erase(found);
  }
}

std::vector<mix::PreparedRecord> prepare_plugin_pieces(PlaybackMainSide& main_side, const tssn::Session& session) {
  collect_returned(main_side);
  const auto rate = static_cast<float>(session.sample_rate);
  if (std::abs(rate - main_side.sample_rate) > kRateTolerance) {
    while (!main_side.instances.empty()) forget_plugin(main_side, main_side.instances.begin()->first);
    main_side.sample_rate = rate;
  }
  const std::vector<mix::PluginSlotRequest> slots = mix::list_plugin_slots(session);
  std::set<PluginKey> wanted;
  for (const auto& slot : slots) wanted.insert({slot.track_id, slot.slot});
  std::vector<PluginKey> gone;
  for (const auto& [key, record] : main_side.instances)
    if (!wanted.contains(key)) gone.push_back(key);
  for (const PluginKey& key : gone) forget_plugin(main_side, key);

  std::vector<mix::PreparedRecord> pieces;
  for (const auto& slot : slots) {
    const PluginKey key{slot.track_id, slot.slot};
    if (auto found = main_side.instances.find(key);
        found != main_side.instances.end() && found->second.plugin_id == slot.plugin_id &&
        found->second.channels == slot.channels)
      continue;
    forget_plugin(main_side, key);
    std::optional<std::span<const std::uint8_t>> stored;
    if (slot.state) stored = std::span<const std::uint8_t>(*slot.state);
    auto made = mix::instantiate_plugin(slot.plugin_id, stored, mix::kRealTimeBlock, main_side.sample_rate,
                                        slot.channels, false);
    const bool loaded = made && made->instance;
    log::debug(kCallbackTarget, "plugin instance for TrackId({}) slot {}: {} ({} ch, created: {})", slot.track_id,
               slot.slot, slot.plugin_id, slot.channels, loaded);
    main_side.instances[key] = InstanceRecord{slot.plugin_id, slot.channels, loaded};
    if (!loaded) continue;
    if (auto editor = made->instance->editor_handle()) {
      editor->take_state_dirty();
      main_side.editors[key] = std::move(editor);
    }
    if (auto state = made->instance->state_handle()) main_side.states[key] = std::move(state);
    if (made->state_rejected) main_side.refused_state.insert(key);
    pieces.push_back({key, mix::PreparedInstance{slot.plugin_id, std::move(made->instance), slot.channels}});
  }
  return pieces;
}

std::expected<void, std::string> open_plugin_editor(PlaybackMainSide& main_side, const PluginKey& key) {
  const auto found = main_side.editors.find(key);
  if (found == main_side.editors.end() || !found->second) return std::unexpected(std::string(kNoEditorText));
  auto opened = found->second->open();
  if (!opened) return opened;
  main_side.refused_state.erase(key);
  return {};
}

}  // namespace tessaphon::playback
