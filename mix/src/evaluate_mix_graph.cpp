#include <algorithm>
#include <cmath>
#include <limits>

#include <tbb/parallel_for.h>

#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/mix/click.hpp"
#include "tessaphon/mix/gain_ramp.hpp"
#include "tessaphon/mix/graph_state.hpp"
#include "tessaphon/mix/midi_tracker.hpp"
#include "tessaphon/mix/processing_order.hpp"
#include "tessaphon/mix/render_track_job.hpp"
#include "tessaphon/mix/transport_info.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::mix {

using tssn::TrackKind;

namespace {

constexpr std::size_t kParallelFrom = 4;

bool is_source_kind(TrackKind k) {
  return k == TrackKind::Audio || k == TrackKind::Midi || k == TrackKind::Instrument || k == TrackKind::Video;
}
bool is_aux_like(TrackKind k) { return k == TrackKind::Aux || k == TrackKind::Folder; }

std::int64_t sat_add(std::int64_t a, std::uint64_t b) {
  std::int64_t r = 0;
  if (b > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
      __builtin_add_overflow(a, static_cast<std::int64_t>(b), &r)) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return r;
}

std::uint64_t sat_sum(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

bool slot_runs(const std::optional<tssn::Insert>& ins, const InsertSlot& slot) {
  return ins && slot.present() && ins->active && !ins->bypass && !slot.failed;
}

std::uint64_t chain_latency(const tssn::Track& track, TrackRuntime& rt, std::int64_t position) {
  std::uint64_t sum = 0;
  const auto& inserts = track.mixer.inserts;
  for (std::size_t i = 0; i < inserts.size() && i < rt.insert_slots.size(); ++i) {
    if (!slot_runs(inserts[i], rt.insert_slots[i])) continue;
    push_insert_params(rt.insert_slots[i], *inserts[i], track, i, position);
    sum = sat_sum(sum, rt.insert_slots[i].instance->latency());
  }
  return std::min(sum, kMaxReportedLatency);
}

void restart_midi(TrackRuntime& rt) {
  if (rt.instrument.present()) rt.instrument.instance->all_notes_off();
  rt.held_clip_notes.clear();
  rt.controller_reset_pending = true;
  restart_midi_tracker(rt.tracker);
}

bool has_pre_fader_send(const tssn::Track& track) {
  return std::any_of(track.mixer.sends.begin(), track.mixer.sends.end(),
                     [](const auto& s) { return s && s->pre_fader; });
}

void run_master(MixGraphState& state, const tssn::Session& session, const tssn::Track& track, TrackRuntime& rt,
                std::int64_t position, std::uint64_t n, const dsp::TransportInfo& transport) {
  auto& master = rt.channel_buffers;
  const std::size_t common = std::min(master.size(), state.main_buffers.size());
  for (std::size_t c = 0; c < common; ++c) {
    if (master[c].size() >= n && state.main_buffers[c].size() >= n) {
      std::copy_n(state.main_buffers[c].begin(), n, master[c].begin());
    }
  }
  const auto& inserts = track.mixer.inserts;
  for (std::size_t i = 0; i < inserts.size() && i < rt.insert_slots.size(); ++i) {
    InsertSlot& slot = rt.insert_slots[i];
    if (!slot_runs(inserts[i], slot)) continue;
    push_insert_params(slot, *inserts[i], track, i, position);
    slot.instance->set_transport(transport);
    slot.instance->process(master, n);
    bool finite = true;
    for (const auto& b : master) {
      const std::size_t len = std::min<std::size_t>(b.size(), n);
      for (std::size_t j = 0; j < len && finite; ++j) finite = std::isfinite(b[j]);
    }
    if (!finite) {
      for (auto& b : master) std::fill_n(b.begin(), std::min<std::size_t>(b.size(), n), 0.0f);
      slot.failed = true;
      ++rt.failure_count;
      rt.failed_index = static_cast<std::int64_t>(i);
    }
  }
  const auto mode = track.mixer.automation_mode;
  const auto* lane = tssn::find_automation_lane(track, tssn::AutoParam{tssn::AutoParam::Kind::Volume, 0, {}});
  const GainTerm term{mode != tssn::AutomationMode::Off && mode != tssn::AutomationMode::Write && lane != nullptr &&
                          !lane->points.empty(),
                      track.mixer.volume_db, lane};
  copy_with_fader_gain(std::span<const GainTerm>(&term, 1), position, n, master,
                       std::numeric_limits<float>::infinity(), state.main_buffers);
  auto meter = state.meters.find(track.id);
  if (meter == state.meters.end()) meter = state.meters.emplace(track.id, MeterRecord{}).first;
  fill_meter_record(meter->second, state.main_buffers, n, 0.0f);
  meter->second.fault_slot = rt.failed_index;
  meter->second.fault_count = rt.failure_count;
  (void)session;
}

}  // namespace

void render_track_job(const CycleContext& context, const WorkItem& item) {
  bool& flag = base::audio_thread_flag();
  const bool saved = flag;
  flag = false;
  struct Restore {
    bool& flag;
    bool saved;
    ~Restore() { flag = saved; }
  } restore{flag, saved};
  if (item.index < context.session->tracks.size()) {
    render_track(*context.session, context.session->tracks[item.index], *item.runtime, *context.buses,
                 *context.inputs, context.position);
  }
}

void evaluate_mix_graph(MixGraphState& state, const tssn::Session& session, std::int64_t position,
                        std::uint64_t frames, std::span<std::vector<float>> output) {
  const std::uint64_t n = std::min(frames, state.block_length);
  if (!state.stopped) {
    if (position != state.expected_position) {
      for (auto& [id, rt] : state.track_runtimes) restart_midi(rt);
    }
    state.expected_position = sat_add(position, n);
  }
  sync_if_changed(state, session);
  for (auto& [id, bus] : state.bus_runtimes) {
    bus.latency = LatencyTag::none();
    for (auto& b : bus.channel_buffers) std::fill_n(b.begin(), std::min<std::size_t>(b.size(), n), 0.0f);
  }
  for (auto& b : state.main_buffers) std::fill_n(b.begin(), std::min<std::size_t>(b.size(), n), 0.0f);
  const bool any_solo = any_track_soloed(session);
  const auto& tracks = session.tracks;

  auto& work = state.spare_work_list;
  work.clear();
  for (const auto index : state.processing_order) {
    if (index >= tracks.size()) continue;
    const auto& track = tracks[index];
    if (track.inactive || !is_source_kind(track.kind)) continue;
    const auto found = state.track_runtimes.find(track.id);
    if (found == state.track_runtimes.end()) continue;
    TrackRuntime& rt = found->second;
    if (rt.mono_scratch.size() < state.block_length) rt.mono_scratch.resize(state.block_length, 0.0f);
    work.push_back({index, &rt});
  }
  std::span<const MidiInputPort> ports;
  if (state.midi_ports) ports = *state.midi_ports;
  const CycleInputs inputs{state.input_buffers, state.live_midi_events, state.changed_ports_mask, state.stopped,
                           state.recording, ports};
  const CyclePosition cycle{position, n, any_solo};
  const CycleContext context{&session, &state.bus_runtimes, &inputs, cycle};
  if (work.size() >= kParallelFrom && !base::audio_thread_flag()) {
    tbb::parallel_for(std::size_t{0}, work.size(), [&](std::size_t i) { render_track_job(context, work[i]); });
  } else {
    for (const auto& item : work) render_track_job(context, item);
  }
  // Every listening track has seen the port changes; a later cycle must not forget its ports again.
  state.changed_ports_mask = 0;

  const bool compensate = session.edit.delay_compensation;
  state.total_latency = state.track_latency = state.bus_latency = 0;
  state.aux_fed_buses.clear();
  if (compensate) {
    std::uint64_t master_latency = 0;
    std::uint64_t bus_latency = 0;
    for (const auto& track : tracks) {
      if (track.inactive || !(is_aux_like(track.kind) || track.kind == TrackKind::Master)) continue;
      const auto found = state.track_runtimes.find(track.id);
      if (found == state.track_runtimes.end()) continue;
      const std::uint64_t l = chain_latency(track, found->second, position);
      found->second.plugin_latency = l;
      if (track.kind == TrackKind::Master) {
        master_latency = sat_sum(master_latency, l);
      } else {
        bus_latency = std::max(bus_latency, l);
        if (track.mixer.output.kind == tssn::OutputTarget::Kind::Bus &&
            std::find(state.aux_fed_buses.begin(), state.aux_fed_buses.end(), track.mixer.output.bus) ==
                state.aux_fed_buses.end()) {
          state.aux_fed_buses.push_back(track.mixer.output.bus);
        }
      }
    }
    for (const auto& item : work) state.track_latency = std::max(state.track_latency, item.runtime->plugin_latency);
    state.bus_latency = bus_latency;
    state.total_latency = sat_sum(sat_sum(state.track_latency, master_latency), bus_latency);
  }

  for (const auto& item : work) {
    if (item.index >= tracks.size()) continue;
    const auto& track = tracks[item.index];
    TrackRuntime& rt = *item.runtime;
    const std::uint64_t width = rt.channel_buffers.size();
    const std::uint64_t d = state.track_latency > rt.plugin_latency ? state.track_latency - rt.plugin_latency : 0;
    delay_line_resize(rt.output_delay, d, width);
    delay_line_process(rt.output_delay, rt.channel_buffers, n);
    rt.output_latency = add_latency(rt.output_latency, rt.output_delay.delay);
    if (has_pre_fader_send(track)) {
      delay_line_resize(rt.pre_fader_delay, d, width);
      delay_line_process(rt.pre_fader_delay, rt.pre_fader_tap, n);
      rt.pre_fader_latency = add_latency(rt.pre_fader_latency, rt.pre_fader_delay.delay);
    }
    const auto& out = track.mixer.output;
    const bool stage = out.kind == tssn::OutputTarget::Kind::Main ||
                       (out.kind == tssn::OutputTarget::Kind::Bus &&
                        std::find(state.aux_fed_buses.begin(), state.aux_fed_buses.end(), out.bus) !=
                            state.aux_fed_buses.end());
    delay_line_resize(rt.output_stage_delay, stage ? state.bus_latency : 0, width);
    route_track_signal(state, track, rt, position, n);
  }
  work.clear();

  for (const auto index : state.processing_order) {
    if (index >= tracks.size()) continue;
    const auto& track = tracks[index];
    if (track.inactive || !is_aux_like(track.kind)) continue;
    const auto found = state.track_runtimes.find(track.id);
    if (found == state.track_runtimes.end()) continue;
    TrackRuntime& rt = found->second;
    if (rt.mono_scratch.size() < state.block_length) rt.mono_scratch.resize(state.block_length, 0.0f);
    render_track(session, track, rt, state.bus_runtimes, inputs, cycle);
    const std::uint64_t d =
        compensate && state.bus_latency > rt.plugin_latency ? state.bus_latency - rt.plugin_latency : 0;
    delay_line_resize(rt.output_delay, d, rt.channel_buffers.size());
    delay_line_process(rt.output_delay, rt.channel_buffers, n);
    rt.output_latency = add_latency(rt.output_latency, rt.output_delay.delay);
    delay_line_resize(rt.output_stage_delay, 0, rt.channel_buffers.size());
    route_track_signal(state, track, rt, position, n);
  }

  const dsp::TransportInfo transport = build_transport_info(session, position, !state.stopped, state.recording);
  for (const auto& track : tracks) {
    if (track.inactive || track.kind != TrackKind::Master) continue;
    const auto found = state.track_runtimes.find(track.id);
    if (found == state.track_runtimes.end()) continue;
    run_master(state, session, track, found->second, position, n, transport);
  }

  if (state.click_enabled && !state.stopped && session.edit.click &&
      (state.recording || !tssn::has_flag(session.edit, "click.only_during_record"))) {
    mix_click(session, position, n, state.main_buffers);
  }

  for (std::size_t c = 0; c < output.size(); ++c) {
    auto& out = output[c];
    const std::size_t len = std::min<std::size_t>(out.size(), n);
    if (c < state.main_buffers.size()) {
      const auto& main = state.main_buffers[c];
      for (std::size_t j = 0; j < len; ++j) {
        const float v = j < main.size() ? main[j] : 0.0f;
        out[j] = std::isfinite(v) ? v : 0.0f;
      }
    } else {
      std::fill_n(out.begin(), len, 0.0f);
    }
  }
  fill_meter_record(state.main_meter, state.main_buffers, n, 0.0f);
}

}  // namespace tessaphon::mix
