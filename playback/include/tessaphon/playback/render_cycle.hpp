#pragma once
// The body of every audio callback: drains the engine messages, renders the mix in blocks of at
// most 512 frames at the session's rate and converts them to the device's rate and channel count.
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tessaphon/playback/transport.hpp"

namespace tessaphon::playback {

inline constexpr std::uint64_t kBlockFrames = 512;
inline constexpr std::size_t kMaxMixChannels = 16;

struct RenderState;

// A live MIDI event waiting for its block: `offset` frames from the start of the next block, and
// the event word with its bytes reversed, so that its low byte is the source index.
struct PendingMidiEvent {
  std::int64_t offset = 0;
  std::uint32_t zero = 0;
  std::uint32_t word = 0;
  friend bool operator==(const PendingMidiEvent&, const PendingMidiEvent&) = default;
};
inline constexpr std::size_t kPendingMidiCapacity = 256;
// Room of a block's live event list, as the mix takes it.
inline constexpr std::size_t kBlockEventCapacity = 256;

// Renders one block of `len` frames at `position` into the state's `mix_buffers`. The default runs
// the mix graph; tests put a stand-in here to look at the cycle alone.
using MixBlockFn = void (*)(RenderState& state, std::uint64_t position, std::uint64_t len);
void graph_mix_block(RenderState& state, std::uint64_t position, std::uint64_t len);
void silent_mix_block(RenderState& state, std::uint64_t position, std::uint64_t len);

struct RenderState {
  // transport
  std::uint64_t position = 0;
  bool playing = false;
  bool recording = false;
  std::optional<std::uint64_t> stop_at;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> loop_range;
  std::uint8_t loop_passes = 0;
  std::optional<std::uint64_t> stop_request;
  std::optional<std::int64_t> record_stop_time;
  bool record_start_seen = false;
  double previous_speed = 1.0;
  // channels
  Receiver<EngineMessage> engine_rx;
  Sender<RetiredPieces> retired_tx;
  std::optional<BoundedSender<SessionSnapshot>> snapshot_return_tx;
  // shared
  SessionSnapshot session;
  std::shared_ptr<SharedTransport> transport;
  std::shared_ptr<InputMonitor> input_monitor;
  std::shared_ptr<MidiInputShared> midi_input;
  // graph
  MixBlockFn mix_block = graph_mix_block;
  mix::MixGraphState graph;                        // built for kBlockFrames at the session rate
  mix::Fingerprint topology_key;                   // the graph's plan key at the last re-plan
  std::vector<std::vector<float>> mix_buffers;     // one per mix channel, kBlockFrames each
  std::vector<std::vector<float>> input_buffers;   // the live input of the block
  RetiredPieces retired;                           // what the last block gave up
  MeterReading block_main;                         // the last block's readings
  std::map<std::uint64_t, MeterReading> block_tracks;
  // live MIDI
  std::vector<PendingMidiEvent> pending_midi;      // room for kPendingMidiCapacity
  std::uint64_t midi_clear_mask = 0;               // sources whose held notes the mix releases
  std::vector<std::uint64_t> block_events;         // this block's events: word << 32 | offset
  std::uint64_t block_clear_mask = 0;              // handed to the mix with the block
  std::array<std::int64_t, 64> live_released{};   // per source: released up to this MIDI time
  std::array<std::int64_t, 64> record_released{};
  // meters
  MeterTable meter_acc;                            // readings not yet published
  std::vector<std::uint64_t> forget_pending;       // track ids still to leave the shared table
  // output
  std::array<std::pair<float, float>, kMaxMixChannels> fold_down{};
  std::uint64_t block_frames = 0;
  double read_pos = 0.0;
  double device_rate = 48000.0;
};

RenderState new_render_state(Receiver<EngineMessage> engine_rx, Sender<RetiredPieces> retired_tx,
                             std::shared_ptr<SharedTransport> transport, SessionSnapshot session, double device_rate);

// Fills `out` (`out.size()` interleaved samples for `channels` channels, 0 meaning one).
void render_audio_buffer(RenderState& state, std::span<float> out, std::uint64_t channels);

// Removes the pending track ids from the shared meters when their lock is free.
void flush_forget_pending(RenderState& state);

// The (left, right) gains that fold each channel of a main output format down to stereo.
std::array<std::pair<float, float>, kMaxMixChannels> fold_down_for(const std::optional<tssn::ChannelFormat>& format);

}  // namespace tessaphon::playback
