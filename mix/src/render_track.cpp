#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "instrument_midi.hpp"
#include "tessaphon/mix/channel_matrix.hpp"
#include "tessaphon/mix/channel_widths.hpp"
#include "tessaphon/mix/gain_ramp.hpp"
#include "tessaphon/mix/midi_input.hpp"
#include "tessaphon/mix/midi_tracker.hpp"
#include "tessaphon/mix/processing_order.hpp"
#include "tessaphon/mix/track_runtime.hpp"
#include "tessaphon/mix/transport_info.hpp"
#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::mix {

using tssn::AutomationMode;
using tssn::OutputTarget;
using tssn::TrackKind;

namespace {

void clear_buffers(std::span<std::vector<float>> buffers, std::uint64_t frames) {
  for (auto& b : buffers) std::fill_n(b.begin(), std::min<std::size_t>(b.size(), frames), 0.0f);
}

bool all_finite(std::span<const std::vector<float>> buffers, std::uint64_t frames) {
  for (const auto& b : buffers) {
    const std::size_t n = std::min<std::size_t>(b.size(), frames);
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(b[i])) return false;
    }
  }
  return true;
}

bool lane_in_use(const tssn::AutomationLane* lane) { return lane != nullptr && !lane->points.empty(); }

bool reads_volume(AutomationMode mode) { return mode != AutomationMode::Off && mode != AutomationMode::Write; }

void render_audio_source(const tssn::Session& session, const tssn::Track& track, TrackRuntime& rt,
                         const CycleInputs& inputs, const CyclePosition& pos) {
  const auto& m = track.mixer;
  const bool monitor = !inputs.device_inputs.empty() &&
                       (m.input_monitor || (m.record_arm && (inputs.stopped || inputs.recording)));
  auto& out = rt.channel_buffers;
  if (monitor) {
    std::uint64_t first = 0;
    switch (m.input.kind) {
      case OutputTarget::Kind::None: return;
      case OutputTarget::Kind::Main:
      case OutputTarget::Kind::Bus: first = 0; break;
      case OutputTarget::Kind::Hardware: first = hardware_first_channel(m.input.hardware); break;
    }
    const auto count = inputs.device_inputs.size();
    for (std::size_t k = 0; k < out.size(); ++k) {
      const auto& in = inputs.device_inputs[(first + k) % count];
      const std::size_t n = std::min({static_cast<std::size_t>(pos.frames), out[k].size(), in.size()});
      std::copy_n(in.begin(), n, out[k].begin());
    }
    return;
  }
  if (inputs.stopped || track.active_playlist >= track.playlists.size()) return;
  const std::int64_t cycle_end = pos.start + static_cast<std::int64_t>(pos.frames);
  for (const auto& clip : track.playlists[track.active_playlist].clips) {
    if (clip.muted || clip.content.kind != tssn::ClipContent::Kind::Audio) continue;
    std::int64_t end = 0;
    if (__builtin_add_overflow(clip.start, clip.length, &end)) end = std::numeric_limits<std::int64_t>::max();
    if (!(pos.start < end && clip.start < cycle_end && clip.start < end)) continue;
    const auto settings = clip_effect_settings(session, clip.id);
    if (!settings) {
      render_audio_clip(session, clip, pos.start, pos.frames, out);
      continue;
    }
    const std::size_t want = std::max<std::size_t>(pos.frames, rt.mono_scratch.size());
    if (rt.clip_scratch.size() != out.size() || (!rt.clip_scratch.empty() && rt.clip_scratch[0].size() < pos.frames)) {
      rt.clip_scratch.assign(out.size(), std::vector<float>(want, 0.0f));
    }
    clear_buffers(rt.clip_scratch, pos.frames);
    render_audio_clip(session, clip, pos.start, pos.frames, rt.clip_scratch);
    auto found = rt.clip_effects.find(clip.id);
    if (found == rt.clip_effects.end()) {
      ClipEffectState fresh;
      fresh.channels = out.size();
      fresh.sample_rate = static_cast<float>(session.sample_rate);
      found = rt.clip_effects.emplace(clip.id, std::move(fresh)).first;
    }
    apply_clip_effects(found->second, *settings, rt.hand_back);
    process_clip_effects(found->second, rt.clip_scratch, pos.frames);
    for (std::size_t c = 0; c < std::min(out.size(), rt.clip_scratch.size()); ++c) {
      const std::size_t n = std::min({out[c].size(), rt.clip_scratch[c].size(), static_cast<std::size_t>(pos.frames)});
      for (std::size_t i = 0; i < n; ++i) out[c][i] += rt.clip_scratch[c][i];
    }
  }
}

LatencyTag render_bus_source(const tssn::Track& track, TrackRuntime& rt, const BusMap& buses,
                             const CyclePosition& pos) {
  if (track.mixer.input.kind != OutputTarget::Kind::Bus) return LatencyTag::known(0);
  const auto found = buses.find(track.mixer.input.bus);
  if (found == buses.end()) return LatencyTag::known(0);
  const BusRuntime& bus = found->second;
  const std::uint64_t tracks_n = rt.channel_buffers.size();
  const std::uint64_t bus_n = bus.channel_buffers.size();
  const auto target = format_for_channel_count(track, tracks_n);
  ChannelMatrix matrix;
  if (target == bus.format && bus_n == tracks_n) {
    matrix = identity_matrix(tracks_n);
  } else if (bus_n == 1 && tracks_n == 2) {
    matrix.gains[0][0] = 1.0f;
    matrix.gains[0][1] = 1.0f;
  } else {
    PanInput pan;
    pan.first = bus_n > 1 ? -1.0f : 0.0f;
    pan.second = bus_n > 1 ? 1.0f : 0.0f;
    matrix = build_channel_matrix(bus.format, bus_n, target, tracks_n, pan);
  }
  mix_through_matrix(bus.channel_buffers, 0, pos.frames, rt.channel_buffers, 1.0f, matrix);
  if (bus.latency.state == LatencyTag::State::None) return LatencyTag::known(0);
  return bus.latency;
}

void render_instrument_source(const tssn::Session& session, const tssn::Track& track, TrackRuntime& rt,
                              const CycleInputs& inputs, const CyclePosition& pos,
                              const dsp::TransportInfo& transport) {
  const bool listening = !track.inactive && (track.mixer.record_arm || track.mixer.input_monitor);
  auto& tracker = rt.tracker;
  const bool live_activity =
      tracker.live_activity || std::any_of(tracker.sources.begin(), tracker.sources.end(),
                                           [](const LiveSource& s) { return s.in_use; });
  if (inputs.stopped && !listening && !live_activity) return;
  InsertSlot& slot = rt.instrument;
  if (!slot.present() || slot.failed) return;
  dsp::PluginInstance& instrument = *slot.instance;
  if (track.instrument) push_insert_params(slot, *track.instrument, track, std::numeric_limits<std::uint64_t>::max(), pos.start);
  instrument.set_transport(transport);
  const bool chase = rt.controller_reset_pending;
  bool release_sustain = false;
  if (rt.controller_reset_pending || rt.live_release_happened) {
    rt.controller_reset_pending = false;
    rt.live_release_happened = false;
    reset_controllers(tracker, chase_clip_controllers(session, track, pos.start, rt), instrument);
    release_sustain = true;
  }
  tracker.pending_count = 0;
  const MidiInputFilter filter = listening ? midi_input_filter(track.mixer.input) : MidiInputFilter{};
  if (listening && apply_midi_input_changes(tracker, filter, inputs.changed_ports, inputs.midi_ports, instrument)) {
    reset_controllers(tracker, chase_clip_controllers(session, track, pos.start, rt), instrument);
    resend_chased_controllers(tracker, instrument);
    release_sustain = true;
  }
  if (inputs.stopped) {
    stop_clip_midi(rt, release_sustain);
  } else {
    play_clip_midi(session, track, pos.start, pos.frames, rt, chase);
    rt.clip_midi_sent = true;
  }
  tracker.clip_notes.reset();
  for (const auto n : rt.held_clip_notes) tracker.clip_notes.set(n);
  if (listening) {
    route_live_midi(tracker, filter, instrument, inputs.midi_events, inputs.midi_ports, pos.frames);
  } else if (live_activity) {
    if (release_live_notes(tracker, instrument)) rt.live_release_happened = true;
  }
  auto& out = rt.channel_buffers;
  if (out.size() >= 2) {
    slot.instance->process(out, pos.frames);
  } else if (out.size() == 1) {
    std::array<std::vector<float>, 2> pair{std::move(out[0]), std::move(rt.mono_scratch)};
    std::fill_n(pair[1].begin(), std::min<std::size_t>(pair[1].size(), pos.frames), 0.0f);
    slot.instance->process(pair, pos.frames);
    out[0] = std::move(pair[0]);
    rt.mono_scratch = std::move(pair[1]);
    const std::size_t n = std::min({out[0].size(), rt.mono_scratch.size(), static_cast<std::size_t>(pos.frames)});
    for (std::size_t i = 0; i < n; ++i) out[0][i] = (out[0][i] + rt.mono_scratch[i]) * 0.5f;
  }
  if (!all_finite(out, pos.frames)) {
    clear_buffers(out, pos.frames);
    slot.failed = true;
    ++rt.failure_count;
    rt.failed_index = kInstrumentSlot;
  }
}

// Runs inserts A to J; gives the plug-in latency added and updates the source latency tag.
std::uint64_t run_insert_chain(const tssn::Track& track, TrackRuntime& rt, const dsp::TransportInfo& transport,
                               const CyclePosition& pos, std::uint64_t latency, LatencyTag& source) {
  const auto& inserts = track.mixer.inserts;
  for (std::size_t i = 0; i < inserts.size() && i < rt.insert_slots.size(); ++i) {
    const auto& ins = inserts[i];
    InsertSlot& slot = rt.insert_slots[i];
    if (!ins || !slot.present() || !ins->active || ins->bypass || slot.failed) continue;
    push_insert_params(slot, *ins, track, i, pos.start);
    slot.instance->set_transport(transport);
    slot.instance->process(rt.channel_buffers, pos.frames);
    if (!rt.channel_buffers.empty() && !all_finite(rt.channel_buffers, pos.frames)) {
      clear_buffers(rt.channel_buffers, pos.frames);
      slot.failed = true;
      ++rt.failure_count;
      rt.failed_index = static_cast<std::int64_t>(i);
      continue;
    }
    const std::uint64_t l = slot.instance->latency();
    if (__builtin_add_overflow(latency, l, &latency)) latency = std::numeric_limits<std::uint64_t>::max();
    source = add_latency(source, l);
    if (rt.meter_value == 0.0f) rt.meter_value = slot.instance->gain_reduction_db();
  }
  return latency;
}

const tssn::AutomationLane* trim_lane(const tssn::Track& track) {
  for (const auto& lane : track.automation) {
    if (lane.param.kind == tssn::AutoParam::Kind::Plugin && lane.param.index == 255 && lane.param.param == "trim") {
      return &lane;
    }
  }
  return nullptr;
}

}  // namespace

std::uint64_t hardware_first_channel(std::string_view name) {
  while (name.starts_with("In ")) name.remove_prefix(3);
  const auto stop = name.find_first_of("- ");
  std::string_view digits = name.substr(0, stop);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  std::uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    if (__builtin_mul_overflow(n, 10u, &n) || __builtin_add_overflow(n, static_cast<std::uint64_t>(c - '0'), &n)) {
      return 0;
    }
  }
  return n >= 1 ? n - 1 : 0;
}

TrackRuntime new_track_runtime() {
  TrackRuntime rt;
  rt.held_clip_notes.reserve(128);
  return rt;
}

void render_track(const tssn::Session& session, const tssn::Track& track, TrackRuntime& rt, const BusMap& buses,
                  const CycleInputs& inputs, const CyclePosition& pos) {
  clear_buffers(rt.channel_buffers, pos.frames);
  const dsp::TransportInfo transport = build_transport_info(session, pos.start, !inputs.stopped, inputs.recording);
  rt.meter_value = 0.0f;
  LatencyTag source = LatencyTag::known(0);
  switch (track.kind) {
    case TrackKind::Audio: render_audio_source(session, track, rt, inputs, pos); break;
    case TrackKind::Aux:
    case TrackKind::Folder: source = render_bus_source(track, rt, buses, pos); break;
    case TrackKind::Midi:
    case TrackKind::Instrument: render_instrument_source(session, track, rt, inputs, pos, transport); break;
    case TrackKind::Master:
    case TrackKind::Vca:
    case TrackKind::Video: break;
  }
  // Trim and polarity.
  const float trim = track.mixer.trim_db;
  float g = (std::isnan(trim) || trim <= -144.0f) ? 0.0f : db_to_gain(trim);
  if (track.mixer.phase_invert) g = -g;
  if (std::fabs(g - 1.0f) > 1.1920929e-7f) {
    for (auto& b : rt.channel_buffers) {
      const std::size_t n = std::min<std::size_t>(b.size(), pos.frames);
      for (std::size_t i = 0; i < n; ++i) b[i] *= g;
    }
  }
  // Inserts and latency.
  std::uint64_t latency = 0;
  if (rt.instrument.present() && !rt.instrument.failed) latency = rt.instrument.instance->latency();
  if (source.state == LatencyTag::State::None) source = LatencyTag::known(0);
  source = add_latency(source, latency);
  latency = run_insert_chain(track, rt, transport, pos, latency, source);
  rt.plugin_latency = std::min(latency, kMaxReportedLatency);
  rt.pre_fader_latency = source;
  rt.output_latency = source;
  // Mute decision and the pre-fader tap.
  rt.muted = silenced_by_solo(session, track, pos.any_solo) || track.mixer.mute;
  const bool pre_fader_send =
      std::any_of(track.mixer.sends.begin(), track.mixer.sends.end(),
                  [](const auto& s) { return s && s->target.kind != OutputTarget::Kind::None && s->pre_fader; });
  if (pre_fader_send) {
    rt.pre_fader_tap.resize(rt.channel_buffers.size());
    for (std::size_t c = 0; c < rt.channel_buffers.size(); ++c) {
      const auto& src = rt.channel_buffers[c];
      auto& tap = rt.pre_fader_tap[c];
      if (src.size() >= pos.frames) {
        tap.resize(pos.frames);
        std::copy_n(src.begin(), pos.frames, tap.begin());
      } else {
        tap.clear();
      }
    }
  }
  // Fader: volume, trim lane and VCA master.
  const auto& m = track.mixer;
  std::array<GainTerm, 3> terms{};
  const auto* volume = tssn::find_automation_lane(track, tssn::AutoParam{tssn::AutoParam::Kind::Volume, 0, {}});
  terms[0] = {reads_volume(m.automation_mode) && lane_in_use(volume), m.volume_db, volume};
  const auto* trim_automation = trim_lane(track);
  terms[1] = {lane_in_use(trim_automation), 0.0f, trim_automation};
  if (m.vca) {
    const tssn::Track* master = session.tracks.find_if(
        [&](const tssn::Track& t) { return t.id == *m.vca && t.kind == TrackKind::Vca; });
    if (master != nullptr) {
      const auto* lane = tssn::find_automation_lane(*master, tssn::AutoParam{tssn::AutoParam::Kind::Volume, 0, {}});
      terms[2] = {reads_volume(master->mixer.automation_mode) && lane_in_use(lane), master->mixer.volume_db, lane};
      if (master->mixer.mute) rt.muted = true;
    }
  }
  if (rt.muted) {
    terms[0] = {false, -144.0f, nullptr};
    terms[1] = {false, 0.0f, nullptr};
    terms[2] = {false, 0.0f, nullptr};
  }
  apply_fader_gain(terms, pos.start, pos.frames, rt.channel_buffers, 12.0f);
  // Mute automation, per sample.
  if (m.automation_mode != AutomationMode::Off) {
    const auto* mute = tssn::find_automation_lane(track, tssn::AutoParam{tssn::AutoParam::Kind::Mute, 0, {}});
    if (lane_in_use(mute)) {
      for (std::uint64_t i = 0; i < pos.frames; ++i) {
        if (tssn::lane_value_at(*mute, pos.start + static_cast<std::int64_t>(i), 0.0f) < 0.5f) continue;
        for (auto& b : rt.channel_buffers) {
          if (b.size() > i) b[i] = 0.0f;
        }
        for (auto& b : rt.pre_fader_tap) {
          if (b.size() > i) b[i] = 0.0f;
        }
      }
    }
  }
}

}  // namespace tessaphon::mix
