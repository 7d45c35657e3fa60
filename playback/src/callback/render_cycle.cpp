#include "tessaphon/playback/render_cycle.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/mix/meter_record.hpp"
#include "tessaphon/playback/midi_step.hpp"

namespace tessaphon::playback {

namespace {

constexpr float kHalfPower = 0.70710677f;

enum class Role : std::uint8_t { L, R, C, Lfe, Cs, SideL, SideR };

std::pair<float, float> gains(Role role) {
  switch (role) {
    case Role::L: return {1.0f, 0.0f};
    case Role::R: return {0.0f, 1.0f};
    case Role::C: return {kHalfPower, kHalfPower};
    case Role::Lfe: return {0.0f, 0.0f};
    case Role::Cs: return {0.5f, 0.5f};
    case Role::SideL: return {kHalfPower, 0.0f};
    case Role::SideR: return {0.0f, kHalfPower};
  }
  return {0.0f, 0.0f};
}

// Speaker roles by channel. Lc/Lw fold like L, the surround and height speakers like a side.
std::vector<Role> roles_of(tssn::ChannelVariant v) {
  using V = tssn::ChannelVariant;
  constexpr Role L = Role::L, R = Role::R, C = Role::C, F = Role::Lfe, S = Role::Cs, SL = Role::SideL,
                 SR = Role::SideR;
  switch (v) {
    case V::Mono:
    case V::Stereo: return {L, R};
    case V::Lcr: return {L, R, C};
    case V::Quad: return {L, R, SL, SR};
    case V::Lcrs: return {L, R, C, S};
    case V::Surround50: return {L, R, C, SL, SR};
    case V::Surround51: return {L, R, C, F, SL, SR};
    case V::Surround60: return {L, R, C, SL, SR, S};
    case V::Surround61: return {L, R, C, F, SL, SR, S};
    case V::Sdds70: return {L, R, C, SL, SR, L, R};
    case V::Sdds71: return {L, R, C, F, SL, SR, L, R};
    case V::Surround70: return {L, R, C, SL, SR, SL, SR};
    case V::Surround71: return {L, R, C, F, SL, SR, SL, SR};
    case V::Atmos702: return {L, R, C, SL, SR, SL, SR, SL, SR};
    case V::Atmos712: return {L, R, C, F, SL, SR, SL, SR, SL, SR};
    case V::Atmos502: return {L, R, C, SL, SR, SL, SR};
    case V::Atmos512: return {L, R, C, F, SL, SR, SL, SR};
    case V::Atmos504: return {L, R, C, SL, SR, SL, SR, SL, SR};
    case V::Atmos514: return {L, R, C, F, SL, SR, SL, SR, SL, SR};
    case V::Atmos704: return {L, R, C, SL, SR, SL, SR, SL, SR, SL, SR};
    case V::Atmos714: return {L, R, C, F, SL, SR, SL, SR, SL, SR, SL, SR};
    case V::Atmos706: return {L, R, C, SL, SR, SL, SR, SL, SR, SL, SR, SL, SR};
    case V::Atmos716: return {L, R, C, F, SL, SR, SL, SR, SL, SR, SL, SR, SL, SR};
    case V::Atmos904: return {L, R, C, SL, SR, L, R, SL, SR, SL, SR, SL, SR};
    case V::Atmos914: return {L, R, C, F, SL, SR, L, R, SL, SR, SL, SR, SL, SR};
    case V::Atmos906: return {L, R, C, SL, SR, L, R, SL, SR, SL, SR, SL, SR, SL, SR};
    case V::Atmos916: return {L, R, C, F, SL, SR, L, R, SL, SR, SL, SR, SL, SR, SL, SR};
    case V::Ambisonics: return {};
  }
  return {L, R};
}

std::optional<tssn::ChannelFormat> main_format(const tssn::Session& session) {
  if (session.outputs.empty()) return std::nullopt;
  return session.outputs.front().format;
}

float clamp_sample(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

void size_mix_buffers(RenderState& state, std::size_t channels) {
  state.mix_buffers.assign(channels, std::vector<float>(kBlockFrames, 0.0f));
  state.block_frames = 0;
  state.read_pos = 0.0;
}

// Hands retired pieces to the main thread; when nobody listens they are dropped here.
void hand_back(RenderState& state) {
  if (state.retired.empty()) return;
  RetiredPieces pieces;
  pieces.swap(state.retired);
  state.retired_tx.send(std::move(pieces));
}

// Moves what the graph gave up onto the list that goes back to the main thread.
void collect_graph_hand_back(RenderState& state) {
  for (dsp::PluginBox& piece : state.graph.hand_back) state.retired.push_back(std::move(piece));
  state.graph.hand_back.clear();
}

mix::MixGraphState real_time_graph(float sample_rate) {
  mix::MixGraphState graph = mix::new_mix_graph_state(kBlockFrames, sample_rate);
  graph.use_prepared = true;
  graph.hand_back.reserve(256);
  graph.live_midi_events.reserve(kBlockEventCapacity);
  return graph;
}

// A new session rate: a fresh graph at that rate; the old one's plug-ins go back to the main
// thread and the rest of it is freed here.
void rebuild_graph(RenderState& state, const tssn::Session& session) {
  mix::MixGraphState old = std::exchange(state.graph, real_time_graph(static_cast<float>(session.sample_rate)));
  for (dsp::PluginBox& piece : mix::retire_graph_state(old)) state.retired.push_back(std::move(piece));
  state.topology_key = {};
}

// Brings the graph's plan in line with the current session when its shape changed.
void replan_graph(RenderState& state) {
  if (mix::session_fingerprint(*state.session) == state.topology_key) return;
  mix::sync_if_changed(state.graph, *state.session);
  state.topology_key = state.graph.fingerprint;
  collect_graph_hand_back(state);
}

void reading_from(MeterReading& reading, const mix::MeterRecord& record) {
  reading.peaks.resize(record.peaks.size());
  std::copy(record.peaks.begin(), record.peaks.end(), reading.peaks.begin());
  reading.values = {record.left, record.right};
  reading.held = record.meter_value;
}

std::int64_t midi_time_now(const RenderState& state) {
  return state.midi_input ? state.midi_input->now() : std::numeric_limits<std::int64_t>::max();
}

void handle(RenderState& state, EngineMessage& message) {
  std::visit(
      [&state](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, message::Snapshot>) {
          if (static_cast<float>(m.session->sample_rate) != state.graph.sample_rate) rebuild_graph(state, *m.session);
          if (!m.pieces.empty()) mix::adopt_prepared_instances(state.graph, std::move(m.pieces));
          const std::uint16_t channels = main_output_channel_count(*m.session);
          if (channels != state.mix_buffers.size()) size_mix_buffers(state, channels);
          state.fold_down = fold_down_for(main_format(*m.session));
          SessionSnapshot old = std::exchange(state.session, std::move(m.session));
          if (state.snapshot_return_tx) state.snapshot_return_tx->send(std::move(old));
        } else if constexpr (std::is_same_v<M, message::SnapshotReturn>) {
          state.snapshot_return_tx = std::move(m.sender);
        } else if constexpr (std::is_same_v<M, message::SetInputMonitor>) {
          state.input_monitor = std::move(m.monitor);
        } else if constexpr (std::is_same_v<M, message::MidiInput>) {
          state.midi_input = std::move(m.shared);
          state.pending_midi.clear();
          state.midi_clear_mask = ~std::uint64_t{0};
          state.live_released.fill(kMidiNever);
          state.record_released.fill(kMidiNever);
        } else if constexpr (std::is_same_v<M, message::SetRecording>) {
          state.recording = m.recording;
          state.loop_passes = 0;
          state.record_stop_time.reset();
          if (m.recording && state.midi_input) {
            state.record_start_seen = state.playing && state.midi_input->record_start_pending.load();
            state.midi_input->record_start_pending.store(false);
          }
          if (!m.recording && m.stop_request != 0)
            state.stop_request = std::max(m.stop_request, state.stop_request.value_or(0));
        } else if constexpr (std::is_same_v<M, message::Play>) {
          state.stop_at = m.stop_at;
          state.loop_range = loop_in_force(m.loop_enabled, m.loop_start, m.loop_end);
          state.position = m.from;
          state.loop_passes = 0;
          state.record_stop_time.reset();
          state.playing = true;
          state.block_frames = 0;
          state.read_pos = 0.0;
          mix::reset_graph_for_transport(state.graph);
        } else if constexpr (std::is_same_v<M, message::Stop>) {
          if (state.playing && state.recording) state.record_stop_time = midi_time_now(state);
          else state.record_stop_time.reset();
          state.playing = false;
          state.stop_at.reset();
          state.loop_range.reset();
          mix::reset_graph_for_transport(state.graph);
        } else if constexpr (std::is_same_v<M, message::Locate>) {
          state.record_stop_time.reset();
          state.position = m.position;
          state.block_frames = 0;
          state.read_pos = 0.0;
          mix::reset_graph_for_transport(state.graph);
        } else if constexpr (std::is_same_v<M, message::ForgetTracks>) {
          for (std::uint64_t id : m.track_ids) state.meter_acc.tracks.erase(id);
          if (state.forget_pending.empty()) state.forget_pending = std::move(m.track_ids);
          else state.forget_pending.insert(state.forget_pending.end(), m.track_ids.begin(), m.track_ids.end());
          flush_forget_pending(state);
        }
      },
      message);
}

void publish_meters(RenderState& state) {
  std::unique_lock lock(state.transport->meters_lock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  merge_meters(state.transport->meters, state.meter_acc.main, state.meter_acc.tracks);
  zero_meters(state.meter_acc);
  state.meter_acc.fresh = false;
}

void idle_meter_reset(RenderState& state) {
  zero_meters(state.meter_acc);
  state.meter_acc.fresh = true;
  flush_forget_pending(state);
  std::unique_lock lock(state.transport->meters_lock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  zero_meters(state.transport->meters);
  state.transport->meters.fresh = true;
}

bool track_wants_input(const tssn::Track& t) { return t.mixer.record_arm || t.mixer.input_monitor; }

bool midi_is_live(const RenderState& state) {
  if (!state.midi_input || state.midi_input->connected_count.load(std::memory_order_relaxed) == 0) return false;
  return std::ranges::any_of(state.session->tracks, [](const tssn::Track& t) {
    return (t.kind == tssn::TrackKind::Midi || t.kind == tssn::TrackKind::Instrument) && !t.inactive &&
           track_wants_input(t);
  });
}

void render_block(RenderState& state, std::uint64_t block_max) {
  std::uint64_t len = block_max;
  if (state.loop_range) {
    const auto [start, end] = *state.loop_range;
    if (state.position >= end) {
      state.position = start;
      if (state.playing && state.recording && state.loop_passes < 255) ++state.loop_passes;
    }
    len = std::min(block_max, std::max<std::uint64_t>(end - state.position, 1));
  } else if (state.stop_at) {
    if (*state.stop_at <= state.position) {
      if (state.playing && state.recording) state.record_stop_time = midi_time_now(state);
      state.playing = false;
      state.stop_at.reset();
      state.transport->playing.store(false, std::memory_order_relaxed);
      for (auto& b : state.mix_buffers) std::fill(b.begin(), b.end(), 0.0f);
      state.block_frames = kBlockFrames;
      return;
    }
    len = std::min(block_max, *state.stop_at - state.position);
  }
  if (state.input_monitor) {
    const std::size_t wanted = std::max<std::size_t>(state.input_monitor->channels, 1);
    if (state.input_buffers.size() != wanted) state.input_buffers.assign(wanted, std::vector<float>(kBlockFrames, 0.0f));
    std::array<std::span<float>, 64> views;
    const std::size_t n = std::min(wanted, views.size());
    for (std::size_t i = 0; i < n; ++i) views[i] = state.input_buffers[i];
    read_input_monitor(*state.input_monitor, std::span(views.data(), n), len, state.session->sample_rate);
  }
  state.block_events.clear();
  state.block_clear_mask = std::exchange(state.midi_clear_mask, 0);
  std::uint64_t lost = 0;
  std::size_t kept = 0;
  for (PendingMidiEvent& e : state.pending_midi) {
    if (e.offset < static_cast<std::int64_t>(len)) {
      if (state.block_events.size() < kBlockEventCapacity) {
        const std::uint64_t offset = e.offset >= 0 && e.offset <= 0xFFFFFFFF ? static_cast<std::uint64_t>(e.offset) : 0;
        state.block_events.push_back(std::uint64_t{e.word} << 32 | offset);
      } else {
        lost |= std::uint64_t{1} << std::min<unsigned>(e.word & 0xFF, 63);
      }
    } else {
      e.offset -= static_cast<std::int64_t>(len);
      state.pending_midi[kept++] = e;
    }
  }
  state.pending_midi.resize(kept);
  if (lost) {
    std::erase_if(state.pending_midi, [lost](const PendingMidiEvent& e) {
      return lost & (std::uint64_t{1} << std::min<unsigned>(e.word & 0xFF, 63));
    });
    state.midi_clear_mask |= lost;
  }
  state.mix_block(state, state.position, len);
  hand_back(state);
  state.block_frames = len;
  merge_meters(state.meter_acc, state.block_main, state.block_tracks);
  flush_forget_pending(state);
  publish_meters(state);
  if (state.playing) {
    state.position += len;
    state.transport->position.store(state.position, std::memory_order_relaxed);
  }
}

void write_frame(RenderState& state, float* out, std::size_t frame_len, std::uint64_t channels) {
  const std::uint64_t i = static_cast<std::uint64_t>(state.read_pos);
  const float t = static_cast<float>(state.read_pos - static_cast<double>(i));
  const std::size_t mix_channels = state.mix_buffers.size();
  const auto value = [&](std::size_t k) {
    const std::vector<float>& b = state.mix_buffers[k];
    const float a = i < kBlockFrames ? b[i] : 0.0f;
    const float next = i + 1 < state.block_frames && i + 1 < kBlockFrames ? b[i + 1] : a;
    return a * (1.0f - t) + next * t;
  };
  const std::uint64_t c = std::max<std::uint64_t>(channels, 1);
  if (c >= mix_channels) {
    for (std::size_t k = 0; k < frame_len; ++k) out[k] = k < mix_channels ? clamp_sample(value(k)) : 0.0f;
    if (channels > 1 || mix_channels <= 1) return;
  }
  float left = 0.0f, right = 0.0f;
  if (mix_channels == 2) {
    left = value(0);
    right = value(1);
  } else {
    for (std::size_t k = 0; k < std::min(mix_channels, kMaxMixChannels); ++k) {
      const float v = value(k);
      left += v * state.fold_down[k].first;
      right += v * state.fold_down[k].second;
    }
  }
  if (channels <= 1) {
    if (frame_len > 0) out[0] = clamp_sample((left + right) * 0.5f);
    return;
  }
  for (std::size_t k = 0; k < frame_len; ++k) out[k] = k == 0 ? clamp_sample(left) : k == 1 ? clamp_sample(right) : 0.0f;
}

double speed_of(const SharedTransport& transport) {
  return std::clamp(transport.speed_permille.load(std::memory_order_relaxed) / 1000.0, 0.1, 4.0);
}

}  // namespace

void flush_forget_pending(RenderState& state) {
  if (state.forget_pending.empty()) return;
  std::unique_lock lock(state.transport->meters_lock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (std::uint64_t id : state.forget_pending) state.transport->meters.tracks.erase(id);
  state.forget_pending.clear();
}

namespace {
// Gives the graph the MIDI record's latest source names, so that tracks listening to a named port
// hear it; names added while playing arrive with the next block.
void refresh_midi_ports(RenderState& state) {
  const std::vector<mix::MidiInputPort>* latest = nullptr;
  if (state.midi_input && state.midi_input->source_names)
    latest = state.midi_input->source_names->ports.load(std::memory_order_acquire);
  if (state.graph.midi_ports.get() == latest) return;
  state.graph.midi_ports = latest != nullptr ? midi_source_ports(state.midi_input->source_names) : nullptr;
}
}  // namespace

void graph_mix_block(RenderState& state, std::uint64_t position, std::uint64_t len) {
  mix::MixGraphState& graph = state.graph;
  refresh_midi_ports(state);
  graph.live_midi_events.clear();
  for (std::uint64_t entry : state.block_events) {
    if (graph.live_midi_events.size() == graph.live_midi_events.capacity()) break;
    const auto word = static_cast<std::uint32_t>(entry >> 32);  // bytes reversed: source lowest
    graph.live_midi_events.push_back({static_cast<std::uint32_t>(entry & 0xFFFFFFFF),
                                      static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16),
                                      static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word)});
  }
  graph.changed_ports_mask = state.block_clear_mask;
  graph.stopped = !state.playing;
  graph.recording = state.recording;
  graph.input_buffers.swap(state.input_buffers);
  mix::evaluate_mix_graph(graph, *state.session, static_cast<std::int64_t>(std::min<std::uint64_t>(position, std::numeric_limits<std::int64_t>::max())),
                          len, state.mix_buffers);
  graph.input_buffers.swap(state.input_buffers);
  collect_graph_hand_back(state);
  reading_from(state.block_main, graph.main_meter);
  std::erase_if(state.block_tracks, [&graph](const auto& entry) { return !graph.meters.contains(entry.first); });
  for (const auto& [id, record] : graph.meters) reading_from(state.block_tracks[id], record);
}

void silent_mix_block(RenderState& state, std::uint64_t, std::uint64_t len) {
  for (auto& b : state.mix_buffers) std::fill_n(b.begin(), std::min<std::uint64_t>(len, b.size()), 0.0f);
}

std::array<std::pair<float, float>, kMaxMixChannels> fold_down_for(const std::optional<tssn::ChannelFormat>& format) {
  std::array<std::pair<float, float>, kMaxMixChannels> out{};
  if (format && format->variant == tssn::ChannelVariant::Ambisonics) {
    if (main_output_channel_count(format) > 2) {
      out[0] = {kHalfPower, kHalfPower};
      return out;
    }
    out[0] = gains(Role::L);
    out[1] = gains(Role::R);
    return out;
  }
  const std::vector<Role> roles = roles_of(format ? format->variant : tssn::ChannelVariant::Mono);
  for (std::size_t k = 0; k < roles.size() && k < kMaxMixChannels; ++k) out[k] = gains(roles[k]);
  return out;
}

RenderState new_render_state(Receiver<EngineMessage> engine_rx, Sender<RetiredPieces> retired_tx,
                             std::shared_ptr<SharedTransport> transport, SessionSnapshot session, double device_rate) {
  RenderState state;
  state.engine_rx = std::move(engine_rx);
  state.retired_tx = std::move(retired_tx);
  state.transport = std::move(transport);
  size_mix_buffers(state, main_output_channel_count(*session));
  state.fold_down = fold_down_for(main_format(*session));
  state.graph = real_time_graph(static_cast<float>(session->sample_rate));
  state.session = std::move(session);
  state.device_rate = device_rate;
  state.retired.reserve(256);
  state.pending_midi.reserve(kPendingMidiCapacity);
  state.block_events.reserve(kBlockEventCapacity);
  state.live_released.fill(kMidiNever);
  state.record_released.fill(kMidiNever);
  state.forget_pending.reserve(256);
  return state;
}

void render_audio_buffer(RenderState& state, std::span<float> out, std::uint64_t channels) {
  const std::uint64_t c = std::max<std::uint64_t>(channels, 1);
  const std::uint64_t frames = out.size() / c;
  const double speed = speed_of(*state.transport);
  const double previous_speed = std::exchange(state.previous_speed, speed);
  const double first_ratio = state.session->sample_rate / std::max(state.device_rate, 1.0) * speed;
  const double needed = std::ceil(static_cast<double>(frames) * first_ratio);
  const std::uint64_t need = !(needed > 0.0) ? 0 : needed >= 9.2e18 ? static_cast<std::uint64_t>(kMidiNoLimit)
                                                                     : static_cast<std::uint64_t>(needed);
  const bool start_flag = state.midi_input && state.midi_input->record_start_pending.load();
  MidiTransportView view{.loop = state.loop_range,
                         .record_stop_bound = state.record_stop_time.value_or(kMidiNoLimit),
                         .position = state.position,
                         .capture = false,
                         .rec_active = state.recording && (state.playing || state.record_stop_time.has_value()),
                         .playing = state.playing,
                         .start_flag = start_flag,
                         .stop_present = state.record_stop_time.has_value()};
  view.capture = view.rec_active || (state.playing && start_flag);
  midi_step(state, need, view, previous_speed);

  bool snapshot_seen = false;
  while (auto message = state.engine_rx.try_receive()) {
    snapshot_seen = snapshot_seen || std::holds_alternative<message::Snapshot>(*message);
    handle(state, *message);
  }
  if (snapshot_seen) replan_graph(state);
  hand_back(state);
  state.transport->playing.store(state.playing, std::memory_order_relaxed);

  if (state.stop_request) {
    const std::uint64_t g = *state.stop_request;
    state.stop_request.reset();
    if (MidiInputShared* midi = state.midi_input.get()) {
      bool locked = false;
      for (int attempt = 0; attempt < 256 && !locked; ++attempt) locked = midi->lock.try_lock();
      MidiTransportView again = view;
      again.start_flag = start_flag || state.record_start_seen;
      midi_step(state, need, again, previous_speed);
      midi->audio_stop_time.store(static_cast<std::int64_t>(state.position), std::memory_order_relaxed);
      midi->audio_generation.store(g, std::memory_order_relaxed);
      if (g >= midi->stop_generation.load()) midi->stop_time.store(kMidiNoLimit);
      std::uint64_t seen = midi->stop_ack.load();
      while (seen < g && !midi->stop_ack.compare_exchange_weak(seen, g)) {
      }
      if (locked) midi->lock.unlock();
    }
  }
  state.record_start_seen = false;

  const bool midi_live = midi_is_live(state);
  const bool monitor = midi_live || (state.input_monitor && std::ranges::any_of(state.session->tracks, track_wants_input));
  if (!state.playing && !monitor) {
    state.pending_midi.clear();
    state.midi_clear_mask = ~std::uint64_t{0};
    std::fill(out.begin(), out.end(), 0.0f);
    idle_meter_reset(state);
    return;
  }
  const double ratio = state.session->sample_rate / std::max(state.device_rate, 1.0) * speed;
  const double wanted = std::ceil(static_cast<double>(frames) * ratio);
  const std::uint64_t block_max =
      std::isfinite(wanted) ? std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(wanted, 0.0)), 1, kBlockFrames)
                            : kBlockFrames;
  if (!midi_live) {
    state.pending_midi.clear();
    state.midi_clear_mask = ~std::uint64_t{0};
  }

  for (std::size_t at = 0; at < out.size(); at += c) {
    const std::size_t frame_len = std::min<std::size_t>(out.size() - at, c);
    while (state.read_pos >= static_cast<double>(state.block_frames)) {
      state.read_pos -= static_cast<double>(state.block_frames);
      if (!(state.playing || monitor)) break;
      render_block(state, block_max);
      if (state.block_frames == 0) break;
    }
    const bool rendering = state.playing || monitor;
    if (rendering) {
      write_frame(state, out.data() + at, frame_len, channels);
    } else {
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), frame_len, 0.0f);
    }
    state.read_pos += ratio;
  }
}

}  // namespace tessaphon::playback
