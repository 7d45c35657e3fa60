#pragma once
// The long-lived working memory of mixing one session: track and bus runtimes, meters, plug-ins
// prepared off the audio thread and a hand-back list of what must be freed elsewhere. It follows a
// session snapshot only when the snapshot's structure changes, so plug-ins and buffers survive
// fader, pan, clip and automation edits.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tessaphon/mix/meter_record.hpp"
#include "tessaphon/mix/track_runtime.hpp"

namespace tessaphon::mix {

inline constexpr std::uint64_t kRealTimeBlock = 512;
inline constexpr std::uint64_t kOfflineBlock = 1024;
inline constexpr std::size_t kLiveMidiCapacity = 256;

struct WorkItem {
  std::uint64_t index = 0;
  TrackRuntime* runtime = nullptr;
};

struct Fingerprint {
  std::uint64_t hash = 0;
  std::uint64_t tracks = 0;
  std::uint64_t buses = 0;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};
inline constexpr Fingerprint kForceResync{~0ull, ~0ull, ~0ull};

Fingerprint session_fingerprint(const tssn::Session& session);

struct MixGraphState {
  std::vector<std::vector<float>> main_buffers;
  MeterRecord main_meter;
  std::vector<std::uint64_t> processing_order;
  std::vector<std::uint64_t> aux_fed_buses;
  std::vector<std::vector<float>> input_buffers;
  std::vector<LiveMidiEvent> live_midi_events;
  HandBack hand_back;
  std::vector<WorkItem> spare_work_list;
  std::unordered_map<std::uint64_t, TrackRuntime> track_runtimes;
  BusMap bus_runtimes;
  std::unordered_map<std::uint64_t, MeterRecord> meters;
  PreparedMap prepared_instances;
  std::uint64_t block_length = kRealTimeBlock;
  std::int64_t expected_position = 0;
  Fingerprint fingerprint;
  std::uint64_t total_latency = 0;
  std::uint64_t track_latency = 0;
  std::uint64_t bus_latency = 0;
  // Set by the real-time caller before each cycle: the MIDI input ports the live events' port
  // indices name, and the ports whose configuration changed since the last cycle (bit
  // min(port, 63)); the cycle consumes the mask.
  std::shared_ptr<const std::vector<MidiInputPort>> midi_ports;
  std::uint64_t changed_ports_mask = 0;
  float sample_rate = 48000.0f;
  tssn::ChannelFormat main_format{tssn::ChannelVariant::Stereo, 0};
  bool stopped = false;
  bool recording = false;
  bool click_enabled = false;
  bool use_prepared = false;
  bool offline = false;
};

// Block length clamped to 16..16384; a rate that is not a positive finite number becomes 48000.
MixGraphState new_mix_graph_state(std::uint64_t block_length, float sample_rate);

// Brings the state in line with the snapshot's tracks, plug-ins and buses.
void sync_graph_state(MixGraphState& state, const tssn::Session& session);

// Synchronises, stores the processing order and the fingerprint, when the fingerprint differs.
void sync_if_changed(MixGraphState& state, const tssn::Session& session);

struct PreparedRecord {
  PreparedKey key;
  PreparedInstance prepared;
};
// Stores instances made off the audio thread; a replaced one is handed back. Forces a resync.
void adopt_prepared_instances(MixGraphState& state, std::vector<PreparedRecord> records);

// Everything of an old state that must be freed off the audio thread.
HandBack retire_graph_state(MixGraphState& old);

// At transport start, stop and locate: plug-ins reset, first failures forgiven once, MIDI
// bookkeeping and delay lines cleared, meters zeroed.
void reset_graph_for_transport(MixGraphState& state);

// Copies a bus's last cycle into `out`, non-finite samples as 0; an unknown bus leaves it silent.
void read_bus_signal(const MixGraphState& state, std::uint64_t bus_id, std::uint64_t frames,
                     std::span<std::vector<float>> out);

// One cycle of at most block_length samples from `position` into `output`.
void evaluate_mix_graph(MixGraphState& state, const tssn::Session& session, std::int64_t position,
                        std::uint64_t frames, std::span<std::vector<float>> output);

// Meters the track and mixes it into its sends' buses and its output route.
void route_track_signal(MixGraphState& state, const tssn::Track& track, TrackRuntime& runtime, std::int64_t position,
                        std::uint64_t frames);

}  // namespace tessaphon::mix
