#include "tessaphon/playback/midi_step.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "tessaphon/playback/render_cycle.hpp"

namespace tessaphon::playback {

namespace {

constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();

std::uint64_t bit(unsigned s) { return std::uint64_t{1} << s; }
unsigned source_of(std::uint32_t word) { return std::min<unsigned>(word >> 24, 63); }
bool is_marker(std::uint32_t word) { return (word >> 16 & 0xFF) == 0xFF; }

std::int64_t to_frames(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 9.2e18) return kMaxTime;
  return static_cast<std::int64_t>(value);
}

void drop_sources(std::vector<PendingMidiEvent>& pending, std::uint64_t mask) {
  std::erase_if(pending, [mask](const PendingMidiEvent& e) { return mask & bit(std::min<unsigned>(e.word & 0xFF, 63)); });
}

struct Step {
  RenderState& st;
  MidiInputShared& m;
  const MidiTransportView& v;
  std::int64_t now;
  std::int64_t reference;
  double spu;
  std::uint8_t passes;
  std::array<std::int64_t, 64> rel{};
  std::uint64_t pending_writes = 0;  // the resets not yet written to the take

  std::int64_t record_age(std::int64_t t) const { return to_frames(static_cast<double>(std::max<std::int64_t>(reference - t, 0)) * spu); }
  std::int64_t live_age(std::int64_t t) const { return to_frames(static_cast<double>(std::max<std::int64_t>(now - t, 0)) * spu); }

  bool record_condition(std::int64_t t) const {
    const bool active = v.rec_active || (v.playing && (v.start_flag || m.record_start_pending.load(std::memory_order_relaxed)));
    return active && m.record_start.load(std::memory_order_relaxed) <= t &&
           t <= std::min(v.record_stop_bound, m.stop_time.load(std::memory_order_relaxed));
  }

  // The timeline position of time `t`, folding loop passes.
  std::int64_t place(std::int64_t t) {
    const std::uint64_t age = static_cast<std::uint64_t>(std::max<std::int64_t>(record_age(t), 0));
    std::uint64_t pos = v.position > age ? v.position - age : 0;
    if (v.loop) {
      const auto [start, end] = *v.loop;
      const std::uint64_t len = std::max<std::uint64_t>(end > start ? end - start : 0, 1);
      std::uint64_t back = 0;
      if (pos < start && passes > 0) back = std::min<std::uint64_t>({(start - pos + len - 1) / len, 255, passes});
      if (back != passes) {
        push_record_entry(m, static_cast<std::int64_t>(end), kLoopPassMarker);
        if (passes - back != 1) push_record_entry(m, static_cast<std::int64_t>(end), kLoopPassMarker);
      }
      if (back > 0) pos = std::max(start, pos + back * len);
      pos = pos < end ? pos : std::max(start, end > 0 ? end - 1 : 0);
      passes = static_cast<std::uint8_t>(back);
    } else if (v.stop_present || m.stop_time.load(std::memory_order_relaxed) != kMaxTime) {
      pos = std::min(pos, v.position > 0 ? v.position - 1 : 0);
    }
    return static_cast<std::int64_t>(std::min<std::uint64_t>(pos, static_cast<std::uint64_t>(kMaxTime)));
  }

  void write_event(std::int64_t t, std::uint32_t word) { push_record_entry(m, place(t), word); }
  void write_reset(std::int64_t t, unsigned s) { push_reset_markers(m, place(t), bit(s)); }

  // Writes the pending resets whose release time lies before `t`, earliest first.
  void write_resets_before(std::optional<std::int64_t> t) {
    while (pending_writes) {
      int chosen = -1;
      for (unsigned s = 0; s < 64; ++s) {
        if (!(pending_writes & bit(s))) continue;
        if (t && rel[s] >= *t) continue;
        if (chosen < 0 || rel[s] < rel[static_cast<unsigned>(chosen)]) chosen = static_cast<int>(s);
      }
      if (chosen < 0) return;
      const auto s = static_cast<unsigned>(chosen);
      if (record_condition(rel[s])) write_reset(rel[s], s);
      st.record_released[s] = std::max(st.record_released[s], rel[s]);
      pending_writes &= ~bit(s);
    }
  }
};

}  // namespace

void midi_step(RenderState& st, std::uint64_t need, const MidiTransportView& view, double previous_speed) {
  MidiInputShared* m = st.midi_input.get();
  if (!m) return;
  const std::int64_t now = m->now();
  Step step{st, *m, view, now, std::min(now, view.record_stop_bound),
            st.session->sample_rate / 1'000'000.0 * previous_speed, 0, {}, 0};

  std::uint64_t resets = 0;
  const std::uint64_t mask = m->reset_mask.exchange(0, std::memory_order_acq_rel);
  for (unsigned s = 0; s < 64; ++s) {
    if (!(mask & bit(s))) continue;
    const std::int64_t done = std::max(st.live_released[s], st.record_released[s]);
    const std::int64_t after = m->reset_after[s].load(std::memory_order_acquire);
    if (after <= done) continue;
    const std::int64_t dropped = m->last_dropped[s].load(std::memory_order_acquire);
    step.rel[s] = dropped > done && dropped < after ? dropped : after;
    resets |= bit(s);
  }
  step.pending_writes = resets;
  if (resets) {
    drop_sources(st.pending_midi, resets);
    st.midi_clear_mask |= resets;
  }
  step.passes = st.loop_passes;
  st.loop_passes = 0;
  const bool writing = view.capture || view.playing;

  std::uint64_t collected = 0;
  while (auto entry = m->input_queue.take()) {
    const std::int64_t t = entry->time;
    const std::uint32_t w = entry->word;
    const unsigned s = source_of(w);
    if (!is_marker(w)) {
      if (writing) step.write_resets_before(t);
      if (step.record_condition(t)) step.write_event(t, w);
      if (!(resets & bit(s)) || t > m->reset_after[s].load(std::memory_order_acquire)) {
        if (st.pending_midi.size() >= kPendingMidiCapacity) {
          collected |= bit(s);
        } else {
          std::int64_t offset = std::max<std::int64_t>(static_cast<std::int64_t>(std::min<std::uint64_t>(need, kMaxTime)) - step.live_age(t), 0);
          if (!st.pending_midi.empty()) offset = std::max(offset, st.pending_midi.back().offset);
          st.pending_midi.push_back({offset, 0, std::byteswap(w)});
        }
      }
    } else {
      const std::int64_t after = m->reset_after[s].load(std::memory_order_acquire);
      if (after <= t) step.pending_writes &= ~bit(s);
      else if ((resets & bit(s)) && t >= step.rel[s]) step.rel[s] = after;
      if (writing && st.record_released[s] < t) {
        step.write_resets_before(t);
        if (step.record_condition(t)) step.write_reset(t, s);
      }
      drop_sources(st.pending_midi, bit(s));
      st.midi_clear_mask |= bit(s);
      st.live_released[s] = std::max(st.live_released[s], t);
    }
  }
  if (writing) step.write_resets_before(std::nullopt);
  for (unsigned s = 0; s < 64; ++s)
    if (resets & bit(s)) st.record_released[s] = std::max(st.record_released[s], step.rel[s]);
  if (collected) {
    drop_sources(st.pending_midi, collected);
    st.midi_clear_mask |= collected;
  }
}

}  // namespace tessaphon::playback
