#pragma once
// The main thread's side of playback: the receiving ends of the return channels, the track ids the
// audio side knows, and the plug-in instances it runs. Instances are made and freed here; the audio
// side only receives finished ones with a snapshot and hands replaced ones back.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/playback/transport.hpp"

namespace tessaphon::playback {

// (track id, slot): inserts count from 0, the instrument is slot -1.
using PluginKey = std::pair<std::uint64_t, std::int64_t>;

// What the audio side runs in one slot.
struct InstanceRecord {
  std::string plugin_id;
  std::uint64_t channels = 0;
  bool loaded = false;
};

inline constexpr std::string_view kNoEditorText = "this plugin has no editor (or it is not loaded)";

struct PlaybackMainSide {
  Receiver<RetiredPieces> retired_rx;
  std::optional<BoundedReceiver<SessionSnapshot>> snapshot_rx;
  std::set<std::uint64_t> known_tracks;
  float sample_rate = 48000.0f;  // the rate the current instances were made for
  std::map<PluginKey, InstanceRecord> instances;
  std::map<PluginKey, std::unique_ptr<dsp::PluginEditorHandle>> editors;
  std::map<PluginKey, std::unique_ptr<dsp::PluginStateHandle>> states;
  // Plug-ins that refused their stored state: their live state is not collected until their
  // editor has been opened once.
  std::set<PluginKey> refused_state;
};

// Frees what the audio side sent back.
void collect_returned(PlaybackMainSide& main_side);
// Records the session's track ids; returns those that left, in ascending order.
std::vector<std::uint64_t> update_known_tracks(PlaybackMainSide& main_side, const tssn::Session& session);

// Makes instances, with their stored state, for the session's plug-in slots (built-in or hosted)
// that are new, changed plug-in or channel count, or follow a change of session rate, and returns
// them for the next snapshot. Slots that stay as they were produce nothing; slots that left are
// forgotten.
std::vector<mix::PreparedRecord> prepare_plugin_pieces(PlaybackMainSide& main_side, const tssn::Session& session);

// Drops the slot's record, its state reader and its editor (closed first).
void forget_plugin(PlaybackMainSide& main_side, const PluginKey& key);

// Opens the slot's editor; an error sentence when it has none or opening fails.
std::expected<void, std::string> open_plugin_editor(PlaybackMainSide& main_side, const PluginKey& key);

}  // namespace tessaphon::playback
