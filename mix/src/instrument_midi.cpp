#include "instrument_midi.hpp"

#include <algorithm>

#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::mix {

namespace {

constexpr std::uint32_t kSustainRelease = 0xB0 | (64u << 8);

std::uint8_t cc_status(const midi::CtrlEvent& e) {
  switch (e.kind.kind) {
    case midi::CtrlKind::Kind::Cc: return 0xB0;
    case midi::CtrlKind::Kind::PitchBend: return 0xE0;
    case midi::CtrlKind::Kind::ChannelPressure: return 0xD0;
    case midi::CtrlKind::Kind::PolyPressure: return 0xA0;
    case midi::CtrlKind::Kind::Program: return 0xC0;
  }
  return 0xB0;
}

std::uint32_t pack_ctrl(const midi::CtrlEvent& e) {
  const std::uint8_t status = cc_status(e);
  if (e.kind.kind == midi::CtrlKind::Kind::PitchBend) {
    const int v = std::clamp(e.value + 8192, 0, 16383);
    return dsp::pack_midi_message(status, static_cast<std::uint8_t>(v & 0x7F), static_cast<std::uint8_t>(v >> 7));
  }
  const auto value = static_cast<std::uint8_t>(std::clamp(e.value, 0, 127));
  if (e.kind.kind == midi::CtrlKind::Kind::ChannelPressure || e.kind.kind == midi::CtrlKind::Kind::Program) {
    return dsp::pack_midi_message(status, value, 0);
  }
  return dsp::pack_midi_message(status, e.kind.number, value);
}

void remove_held(std::vector<std::uint8_t>& held, std::uint8_t note) {
  const auto it = std::find(held.begin(), held.end(), note);
  if (it != held.end()) held.erase(it);
}

}  // namespace

void play_clip_midi(const tssn::Session& session, const tssn::Track& track, std::int64_t start, std::uint64_t frames,
                    TrackRuntime& runtime, bool chase) {
  auto* instrument = runtime.instrument.instance.get();
  if (instrument == nullptr || track.active_playlist >= track.playlists.size()) return;
  const auto& map = session.tempo;
  const std::uint32_t rate = session.sample_rate;
  const std::int64_t end = start + static_cast<std::int64_t>(frames);
  for (const auto& clip : track.playlists[track.active_playlist].clips) {
    if (clip.muted || clip.content.kind != tssn::ClipContent::Kind::Midi) continue;
    const std::int64_t clip_end = clip.start + clip.length;
    if (clip_end <= start || clip.start >= end) continue;
    const std::int64_t base_tick = time::samples_to_tick(map, clip.start, rate);
    const auto to_sample = [&](std::int64_t tick) { return time::tick_to_samples(map, base_tick + tick, rate); };
    const auto& seq = clip.content.sequence;
    if (chase) {
      std::array<std::int32_t, 128> last{};
      std::bitset<128> seen;
      for (const auto& e : seq.ctrls) {
        if (e.kind.kind != midi::CtrlKind::Kind::Cc) continue;
        if (to_sample(e.tick) >= start) break;
        last[e.kind.number & 0x7F] = e.value;
        seen.set(e.kind.number & 0x7F);
      }
      for (std::size_t n = 0; n < 128; ++n) {
        if (!seen.test(n)) continue;
        midi::CtrlEvent e{0, 0, {midi::CtrlKind::Kind::Cc, static_cast<std::uint8_t>(n)}, last[n]};
        instrument->midi_message(0, pack_ctrl(e));
      }
    }
    for (const auto& e : seq.ctrls) {
      const std::int64_t at = to_sample(e.tick);
      if (at < std::max(start, clip.start) || at >= std::min(end, clip_end)) continue;
      instrument->midi_message(static_cast<std::size_t>(at - start), pack_ctrl(e));
    }
    for (const auto& note : seq.notes) {
      const std::int64_t on = to_sample(note.start);
      const std::int64_t off = std::min(to_sample(note.start + std::max<std::int64_t>(note.length, 1)), clip_end);
      const std::uint8_t pitch = note.pitch & 0x7F;
      if (on >= std::max(start, clip.start) && on < std::min(end, clip_end)) {
        instrument->note_on(static_cast<std::size_t>(on - start), pitch, std::clamp<std::uint8_t>(note.velocity, 1, 127));
        if (runtime.held_clip_notes.size() < runtime.held_clip_notes.capacity()) runtime.held_clip_notes.push_back(pitch);
      }
      if (off >= start && off < end && on < off && on < end) {
        instrument->note_off(static_cast<std::size_t>(std::max(off, start) - start), pitch);
        remove_held(runtime.held_clip_notes, pitch);
        if (runtime.tracker.pending_count < kMaxPendingNoteOffs) {
          runtime.tracker.pending_note_offs[runtime.tracker.pending_count++] = pitch;
        }
      }
    }
  }
}

void stop_clip_midi(TrackRuntime& runtime, bool release_sustain) {
  auto* instrument = runtime.instrument.instance.get();
  if (instrument == nullptr) return;
  for (const auto note : runtime.held_clip_notes) {
    if (!runtime.tracker.live_notes.test(note)) instrument->note_off(0, note);
  }
  runtime.held_clip_notes.clear();
  if (release_sustain || runtime.clip_midi_sent) {
    instrument->midi_message(0, kSustainRelease);
    runtime.clip_midi_sent = false;
  }
}

void route_live_midi(TrackRuntime& runtime, const CycleInputs& inputs, std::optional<std::uint8_t> channel) {
  auto* instrument = runtime.instrument.instance.get();
  if (instrument == nullptr) return;
  for (const auto& e : inputs.midi_events) {
    if (channel && (e.status & 0x0F) != *channel) continue;
    const std::uint8_t kind = e.status & 0xF0;
    const std::uint8_t note = e.data1 & 0x7F;
    if (kind == 0x90 && e.data2 > 0) {
      instrument->note_on(e.offset, note, e.data2 & 0x7F);
      runtime.tracker.live_notes.set(note);
      runtime.tracker.live_activity = true;
    } else if (kind == 0x80 || kind == 0x90) {
      // A note a clip also holds keeps sounding for the clip.
      if (!runtime.tracker.clip_notes.test(note)) instrument->note_off(e.offset, note);
      runtime.tracker.live_notes.reset(note);
    } else if (kind >= 0xA0 && kind <= 0xE0) {
      instrument->midi_message(e.offset, dsp::pack_midi_message(kind, e.data1 & 0x7F, e.data2 & 0x7F));
    }
  }
}

bool release_live_notes(TrackRuntime& runtime) {
  auto* instrument = runtime.instrument.instance.get();
  const bool any = runtime.tracker.live_notes.any();
  if (instrument != nullptr) {
    for (std::uint8_t n = 0; n < 128; ++n) {
      if (runtime.tracker.live_notes.test(n) && !runtime.tracker.clip_notes.test(n)) instrument->note_off(0, n);
    }
  }
  runtime.tracker.live_notes.reset();
  runtime.tracker.live_activity = false;
  return any;
}

MidiTracker new_midi_tracker() { return MidiTracker{}; }

}  // namespace tessaphon::mix
