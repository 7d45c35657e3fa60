#pragma once
// The per-track working memory that survives from cycle to cycle, what a cycle hands to track
// rendering, and track rendering itself.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "tessaphon/mix/clip_render.hpp"
#include "tessaphon/mix/delay_line.hpp"
#include "tessaphon/mix/insert_slot.hpp"
#include "tessaphon/mix/latency_tag.hpp"
#include "tessaphon/mix/midi_state.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::mix {

inline constexpr std::uint64_t kMaxReportedLatency = std::uint64_t{1} << 20;

struct BusRuntime {
  std::uint64_t id = 0;
  LatencyTag latency;
  std::vector<std::vector<float>> channel_buffers;
  tssn::ChannelFormat format;
};
using BusMap = std::unordered_map<std::uint64_t, BusRuntime>;

struct CycleInputs {
  std::span<const std::vector<float>> device_inputs;
  std::span<const LiveMidiEvent> midi_events;
  std::uint64_t changed_ports = 0;
  bool stopped = true;
  bool recording = false;
  std::span<const MidiInputPort> midi_ports;  // what the live events' port indices name
};

struct CyclePosition {
  std::int64_t start = 0;
  std::uint64_t frames = 0;
  bool any_solo = false;
};

struct TrackRuntime {
  LatencyTag pre_fader_latency = LatencyTag::known(0);
  LatencyTag output_latency = LatencyTag::known(0);
  std::vector<std::vector<float>> channel_buffers;
  std::vector<std::vector<float>> pre_fader_tap;
  std::vector<float> mono_scratch;
  std::vector<InsertSlot> insert_slots;
  std::vector<std::uint8_t> held_clip_notes;
  std::vector<std::vector<float>> clip_scratch;
  InsertSlot instrument;
  MidiTracker tracker = new_midi_tracker();
  std::unordered_map<std::uint64_t, ClipEffectState> clip_effects;
  std::uint64_t plugin_latency = 0;
  std::int64_t failed_index = 0;
  std::uint32_t failure_count = 0;
  float meter_value = 0.0f;
  bool controller_reset_pending = true;
  bool live_release_happened = false;
  bool clip_midi_sent = false;
  bool muted = false;
  DelayLine output_delay;
  DelayLine pre_fader_delay;
  DelayLine output_stage_delay;
  std::vector<std::vector<float>> output_stage_buffers;
  std::shared_ptr<const tssn::SourceAudio> sample_reference;
  // Set in the real-time graph: clip effects dropped during a cycle go here instead of being freed.
  HandBack* hand_back = nullptr;
};

TrackRuntime new_track_runtime();

// Fills the runtime's buffers with the track's post-fader signal of one cycle.
void render_track(const tssn::Session& session, const tssn::Track& track, TrackRuntime& runtime, const BusMap& buses,
                  const CycleInputs& inputs, const CyclePosition& position);

// The first device input channel a hardware input name selects ("In 3-4" gives 2).
std::uint64_t hardware_first_channel(std::string_view name);

}  // namespace tessaphon::mix
