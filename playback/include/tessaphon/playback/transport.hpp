#pragma once
// What the main thread and the audio side share: the transport record, the messages of the engine
// channel, and the channel count the mix renders for a session's main output.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/mix/graph_state.hpp"
#include "tessaphon/playback/channel.hpp"
#include "tessaphon/playback/input_monitor.hpp"
#include "tessaphon/playback/meter_table.hpp"
#include "tessaphon/playback/midi_input_shared.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::playback {

using SessionSnapshot = std::shared_ptr<const tssn::Session>;

struct SharedTransport {
  std::atomic<std::uint64_t> position{0};  // samples at the session rate
  // The audio side only ever tries this lock; readings wait in its own table when it is busy.
  std::mutex meters_lock;
  MeterTable meters;
  std::atomic<std::uint32_t> speed_permille{1000};
  std::atomic<bool> playing{false};
};

// Plug-in instances the audio side no longer uses and must not free itself; the main thread drops
// them.
using RetiredPieces = std::vector<dsp::PluginBox>;

namespace message {
// The plug-in instances made on the main thread for the snapshot's slots travel with it; the mix
// graph takes them in place of the ones it runs for the same slots.
struct Snapshot {
  SessionSnapshot session;
  std::vector<mix::PreparedRecord> pieces;
};
struct SnapshotReturn {
  BoundedSender<SessionSnapshot> sender;
};
struct SetInputMonitor {
  std::shared_ptr<InputMonitor> monitor;
};
struct MidiInput {
  std::shared_ptr<MidiInputShared> shared;
};
struct SetRecording {
  std::uint64_t stop_request = 0;
  bool recording = false;
};
struct Play {
  std::optional<std::uint64_t> stop_at;
  bool loop_enabled = false;
  std::uint64_t loop_start = 0;
  std::uint64_t loop_end = 0;
  std::uint64_t from = 0;
};
struct Stop {};
struct Locate {
  std::uint64_t position = 0;
};
struct ForgetTracks {
  std::vector<std::uint64_t> track_ids;
};
}  // namespace message

using EngineMessage =
    std::variant<message::Snapshot, message::SnapshotReturn, message::SetInputMonitor, message::MidiInput,
                 message::SetRecording, message::Play, message::Stop, message::Locate, message::ForgetTracks>;

// Returned snapshots wait at most this many on their channel; the audio side drops any beyond.
inline constexpr std::size_t kSnapshotReturnCapacity = 16;

// A loop plays only when it is at least this long.
inline constexpr std::uint64_t kMinLoopSamples = 65;
std::optional<std::pair<std::uint64_t, std::uint64_t>> loop_in_force(bool enabled, std::uint64_t start,
                                                                     std::uint64_t end);

// The channels the device is asked for and the mix renders: 2 without an output, for mono and
// stereo and for ambisonics beyond 16 channels.
std::uint16_t main_output_channel_count(const tssn::Session& session);
std::uint16_t main_output_channel_count(const std::optional<tssn::ChannelFormat>& format);

}  // namespace tessaphon::playback
