#include "tessaphon/mix/graph_state.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/mix/channel_widths.hpp"
#include "tessaphon/mix/midi_tracker.hpp"
#include "tessaphon/mix/processing_order.hpp"

namespace tessaphon::mix {

namespace {

void size_buffers(std::vector<std::vector<float>>& buffers, std::uint64_t width, std::uint64_t length) {
  if (buffers.size() != width || (width > 0 && buffers.front().size() != length)) {
    buffers.assign(width, std::vector<float>(length, 0.0f));
  }
}

bool prepared_waiting(const MixGraphState& state, std::uint64_t track_id, std::int64_t slot) {
  return state.use_prepared && state.prepared_instances.contains({track_id, slot});
}

// Hands the sampler audio named by the instrument to the instrument when it changed.
void hand_sample(InsertSlot& slot, TrackRuntime& rt, const tssn::Session& session, const tssn::Track& track) {
  std::shared_ptr<const tssn::SourceAudio> wanted;
  if (track.instrument && track.instrument->sample) {
    const auto found = session.source_audio.find(*track.instrument->sample);
    if (found != session.source_audio.end()) wanted = found->second;
  }
  if (!slot.present()) {
    rt.sample_reference.reset();
    return;
  }
  if (wanted == rt.sample_reference) return;
  rt.sample_reference = wanted;
  if (!wanted) {
    slot.instance->load_sample(nullptr);
    return;
  }
  slot.instance->load_sample(
      std::make_shared<const dsp::SampleSource>(wanted->channels, static_cast<float>(wanted->sample_rate)));
}

void reset_slot(InsertSlot& slot) {
  if (!slot.present()) return;
  slot.instance->reset();
  if (slot.failed && !slot.fault_cleared) {
    slot.failed = false;
    slot.fault_cleared = true;
  }
}

}  // namespace

Fingerprint session_fingerprint(const tssn::Session& session) {
  return {structure_fingerprint(session), session.tracks.size(), session.busses.size()};
}

MixGraphState new_mix_graph_state(std::uint64_t block_length, float sample_rate) {
  MixGraphState state;
  state.block_length = std::clamp<std::uint64_t>(block_length, 16, 16384);
  state.sample_rate = std::isfinite(sample_rate) && sample_rate > 0.0f ? sample_rate : 48000.0f;
  state.main_buffers.assign(2, std::vector<float>(state.block_length, 0.0f));
  return state;
}

void sync_graph_state(MixGraphState& state, const tssn::Session& session) {
  const MainLayout main = main_layout(session);
  state.main_format = main.format;
  if (state.main_buffers.size() != main.width) {
    state.main_buffers.assign(main.width, std::vector<float>(state.block_length, 0.0f));
  }
  // Tracks that went away.
  for (auto it = state.track_runtimes.begin(); it != state.track_runtimes.end();) {
    const std::uint64_t id = it->first;
    const bool kept = session.tracks.find_if([id](const tssn::Track& t) { return t.id == id; }) != nullptr;
    if (kept) {
      ++it;
      continue;
    }
    state.meters.erase(id);
    for (auto& slot : it->second.insert_slots) retire_insert_slot(state.hand_back, slot);
    retire_insert_slot(state.hand_back, it->second.instrument);
    for (auto& [clip, fx] : it->second.clip_effects) {
      if (fx.eq) state.hand_back.push_back(std::move(fx.eq));
      if (fx.compressor) state.hand_back.push_back(std::move(fx.compressor));
    }
    it = state.track_runtimes.erase(it);
  }
  InstanceContext context{state.block_length, &state.prepared_instances, &state.hand_back, state.sample_rate,
                          state.use_prepared, state.offline};
  for (const tssn::Track& track : session.tracks) {
    const std::uint64_t width = track_channel_count(track, main.width);
    auto found = state.track_runtimes.find(track.id);
    if (found == state.track_runtimes.end()) found = state.track_runtimes.emplace(track.id, new_track_runtime()).first;
    TrackRuntime& rt = found->second;
    rt.hand_back = state.use_prepared ? &state.hand_back : nullptr;
    size_buffers(rt.channel_buffers, width, state.block_length);
    const auto& inserts = track.mixer.inserts;
    while (rt.insert_slots.size() > inserts.size()) {
      retire_insert_slot(state.hand_back, rt.insert_slots.back());
      rt.insert_slots.pop_back();
    }
    rt.insert_slots.resize(inserts.size());
    for (std::size_t i = 0; i < inserts.size(); ++i) {
      InsertSlot& slot = rt.insert_slots[i];
      const auto slot_index = static_cast<std::int64_t>(i);
      if (!inserts[i]) {
        retire_insert_slot(state.hand_back, slot);
        continue;
      }
      const bool unchanged = slot.present() && slot.plugin_id == inserts[i]->plugin && slot.channels == width &&
                             !prepared_waiting(state, track.id, slot_index);
      if (unchanged) continue;
      retire_insert_slot(state.hand_back, slot);
      slot = build_insert_slot(context, track.id, slot_index, *inserts[i], width);
    }
    const std::uint64_t instrument_width = width < 3 ? std::max<std::uint64_t>(width, 2) : width;
    if (!track.instrument) {
      if (rt.instrument.present()) {
        retire_insert_slot(state.hand_back, rt.instrument);
        rt.sample_reference.reset();
      }
    } else {
      const bool unchanged = rt.instrument.present() && rt.instrument.plugin_id == track.instrument->plugin &&
                             rt.instrument.channels == instrument_width &&
                             !prepared_waiting(state, track.id, kInstrumentSlot);
      if (!unchanged) {
        retire_insert_slot(state.hand_back, rt.instrument);
        rt.sample_reference.reset();
        rt.instrument = build_insert_slot(context, track.id, kInstrumentSlot, *track.instrument, instrument_width);
      }
    }
    hand_sample(rt.instrument, rt, session, track);
  }
  for (auto& [key, prepared] : state.prepared_instances) {
    if (prepared.instance) state.hand_back.push_back(std::move(prepared.instance));
  }
  state.prepared_instances.clear();
  if (!state.use_prepared) state.hand_back.clear();
  for (const auto& bus : session.busses) {
    auto& rt = state.bus_runtimes[bus.id];
    rt.id = bus.id;
    rt.format = bus.format;
    const std::uint64_t width = bus_channel_count(bus.format);
    if (rt.channel_buffers.size() != width) rt.channel_buffers.assign(width, std::vector<float>(state.block_length, 0.0f));
  }
  std::erase_if(state.bus_runtimes, [&](const auto& entry) {
    return std::none_of(session.busses.begin(), session.busses.end(),
                        [&](const tssn::Bus& b) { return b.id == entry.first; });
  });
  // Room for every source track, so the per-cycle work list never grows.
  state.spare_work_list.reserve(session.tracks.size());
}

void sync_if_changed(MixGraphState& state, const tssn::Session& session) {
  const Fingerprint now = session_fingerprint(session);
  if (now == state.fingerprint) return;
  sync_graph_state(state, session);
  state.processing_order = track_processing_order(session);
  state.fingerprint = now;
}

void adopt_prepared_instances(MixGraphState& state, std::vector<PreparedRecord> records) {
  for (auto& record : records) {
    auto found = state.prepared_instances.find(record.key);
    if (found != state.prepared_instances.end()) {
      if (found->second.instance) state.hand_back.push_back(std::move(found->second.instance));
      found->second = std::move(record.prepared);
    } else {
      state.prepared_instances.emplace(record.key, std::move(record.prepared));
    }
  }
  state.fingerprint = kForceResync;
}

HandBack retire_graph_state(MixGraphState& old) {
  HandBack out = std::move(old.hand_back);
  old.hand_back.clear();
  for (auto& [id, rt] : old.track_runtimes) {
    for (auto& slot : rt.insert_slots) {
      if (slot.instance) out.push_back(std::move(slot.instance));
    }
    if (rt.instrument.instance) out.push_back(std::move(rt.instrument.instance));
    for (auto& [clip, fx] : rt.clip_effects) {
      if (fx.eq) out.push_back(std::move(fx.eq));
      if (fx.compressor) out.push_back(std::move(fx.compressor));
    }
  }
  for (auto& [key, prepared] : old.prepared_instances) {
    if (prepared.instance) out.push_back(std::move(prepared.instance));
  }
  return out;
}

void reset_graph_for_transport(MixGraphState& state) {
  for (auto& [id, rt] : state.track_runtimes) {
    for (auto& slot : rt.insert_slots) reset_slot(slot);
    if (rt.instrument.present()) rt.instrument.instance->all_notes_off();
    reset_slot(rt.instrument);
    rt.held_clip_notes.clear();
    rt.controller_reset_pending = true;
    restart_midi_tracker(rt.tracker);
    delay_line_clear(rt.output_delay);
    delay_line_clear(rt.pre_fader_delay);
    delay_line_clear(rt.output_stage_delay);
    for (auto& [clip, fx] : rt.clip_effects) {
      if (fx.eq) fx.eq->reset();
      if (fx.compressor) fx.compressor->reset();
    }
  }
  auto zero = [](MeterRecord& m) {
    std::fill(m.peaks.begin(), m.peaks.end(), 0.0f);
    m.left = m.right = m.meter_value = 0.0f;
  };
  for (auto& [id, m] : state.meters) zero(m);
  zero(state.main_meter);
}

void read_bus_signal(const MixGraphState& state, std::uint64_t bus_id, std::uint64_t frames,
                     std::span<std::vector<float>> out) {
  for (auto& b : out) std::fill_n(b.begin(), std::min<std::size_t>(b.size(), frames), 0.0f);
  const auto found = state.bus_runtimes.find(bus_id);
  if (found == state.bus_runtimes.end()) return;
  const auto& bus = found->second.channel_buffers;
  for (std::size_t c = 0; c < std::min(bus.size(), out.size()); ++c) {
    const std::size_t n = std::min<std::size_t>(out[c].size(), frames);
    for (std::size_t i = 0; i < n; ++i) {
      const float v = i < bus[c].size() ? bus[c][i] : 0.0f;
      out[c][i] = std::isfinite(v) ? v : 0.0f;
    }
  }
}

}  // namespace tessaphon::mix
