#include "instrument_midi.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "tessaphon/mix/midi_tracker.hpp"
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

std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

struct Properties {
  std::int64_t velocity = 0;
  std::int64_t transpose = 0;
  double duration = 1.0;
  std::int64_t delay = 0;
};

std::optional<double> track_value(const tssn::Session& session, std::uint64_t track, std::string_view name) {
  char key[64];
  const auto written = std::snprintf(key, sizeof key, "rtp.%llu.%.*s", static_cast<unsigned long long>(track),
                                     static_cast<int>(name.size()), name.data());
  if (written <= 0 || static_cast<std::size_t>(written) >= sizeof key) return std::nullopt;
  const auto found = session.edit.values.find(std::string_view(key, static_cast<std::size_t>(written)));
  if (found == session.edit.values.end() || !std::isfinite(found->second)) return std::nullopt;
  return found->second;
}

Properties properties_of(const tssn::Session& session, std::uint64_t track) {
  Properties p;
  if (session.edit.values.empty()) return p;
  if (const auto v = track_value(session, track, "velocity")) p.velocity = static_cast<std::int64_t>(std::clamp(*v, -127.0, 127.0));
  if (const auto v = track_value(session, track, "transpose")) p.transpose = static_cast<std::int64_t>(std::clamp(*v, -127.0, 127.0));
  if (const auto v = track_value(session, track, "duration")) p.duration = std::clamp(*v, 1.0, 1000.0) / 100.0;
  if (const auto v = track_value(session, track, "delay")) p.delay = static_cast<std::int64_t>(std::clamp(*v, -1e7, 1e7));
  return p;
}

std::uint8_t clamp7(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 127)); }

}  // namespace

std::int64_t midi_track_offset(const std::map<std::string, double, std::less<>>& values, std::uint64_t track) {
  constexpr std::string_view kPrefix = "midi.offset.";
  for (auto it = values.lower_bound(kPrefix); it != values.end() && it->first.starts_with(kPrefix); ++it) {
    std::string_view rest = std::string_view(it->first).substr(kPrefix.size());
    if (rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.empty()) continue;
    std::uint64_t id = 0;
    bool ok = true;
    for (const char c : rest) {
      if (c < '0' || c > '9' || __builtin_mul_overflow(id, 10u, &id) ||
          __builtin_add_overflow(id, static_cast<std::uint64_t>(c - '0'), &id)) {
        ok = false;
        break;
      }
    }
    if (!ok || id != track) continue;
    const double v = it->second;
    if (!std::isfinite(v)) return 0;
    if (v >= 9.2233720368547758e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(v);
  }
  return 0;
}

void play_clip_midi(const tssn::Session& session, const tssn::Track& track, std::int64_t pos, std::uint64_t frames,
                    TrackRuntime& runtime, bool chase) {
  auto* instrument = runtime.instrument.instance.get();
  if (instrument == nullptr || track.active_playlist >= track.playlists.size()) return;
  const auto& map = session.tempo;
  const std::uint32_t rate = session.sample_rate;
  const std::int64_t offset = midi_track_offset(session.edit.values, track.id);
  const std::int64_t start = offset == INT64_MIN ? INT64_MAX : sat_add(pos, -offset);
  const std::int64_t end = sat_add(start, static_cast<std::int64_t>(std::min<std::uint64_t>(frames, INT64_MAX)));
  auto& tracker = runtime.tracker;
  for (const auto& clip : track.playlists[track.active_playlist].clips) {
    if (clip.muted || clip.content.kind != tssn::ClipContent::Kind::Midi) continue;
    const std::int64_t clip_end = sat_add(clip.start, clip.length);
    const bool overlaps = start < clip_end && clip.start < end && clip.start < clip_end && start < end;
    if (!(start == clip_end || overlaps)) continue;
    const std::int64_t clip_tick = time::samples_to_tick(map, clip.start, rate);
    const Properties p = properties_of(session, track.id);
    const std::int64_t lo = time::samples_to_tick(map, start, rate) - clip_tick - 1;
    const std::int64_t hi = time::samples_to_tick(map, end, rate) - clip_tick + 1;
    const auto& seq = clip.content.sequence;
    for (const auto& note : seq.notes) {
      const std::int64_t s = std::max<std::int64_t>(sat_add(note.start, p.delay), 0);
      const auto velocity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(note.velocity + p.velocity, 1, 127));
      const std::uint8_t pitch = clamp7(note.pitch + p.transpose);
      const double scaled = static_cast<double>(note.length) * p.duration;
      std::int64_t len = std::isnan(scaled) ? 0 : static_cast<std::int64_t>(std::clamp(scaled, -9.2e18, 9.2e18));
      len = std::max<std::int64_t>(len, 1);
      const std::int64_t e = sat_add(s, len);
      if (s > hi || e < lo) continue;
      const std::int64_t on = time::tick_to_samples(map, sat_add(clip_tick, s), rate);
      const std::int64_t off = std::min(time::tick_to_samples(map, sat_add(clip_tick, e), rate), clip_end);
      if (on >= clip_end) continue;
      if ((start <= on && on < end) || (chase && on < start && start < off)) {
        instrument->note_on(static_cast<std::size_t>(std::max<std::int64_t>(on - start, 0)), pitch, velocity);
        auto& held = runtime.held_clip_notes;
        if (std::find(held.begin(), held.end(), pitch) == held.end() && held.size() <= 127) held.push_back(pitch);
      }
      if (start <= off && off < end) {
        const auto at = static_cast<std::size_t>(off - start);
        if (note_held_by_live_input(runtime, pitch)) {
          queue_clip_note_off(tracker, at, pitch);
        } else {
          instrument->note_off(at, pitch);
        }
        std::erase(runtime.held_clip_notes, pitch);
      }
    }
    for (const auto& e : seq.ctrls) {
      if (e.tick < 0) continue;
      const std::int64_t t = std::max<std::int64_t>(sat_add(e.tick, p.delay), 0);
      if (t < lo || t > hi) continue;
      const std::int64_t at = time::tick_to_samples(map, sat_add(clip_tick, t), rate);
      if (!(start <= at && at < end && at < clip_end)) continue;
      std::uint32_t message = pack_ctrl(e);
      if (e.kind.kind == midi::CtrlKind::Kind::PolyPressure) {
        message = dsp::pack_midi_message(0xA0, clamp7(e.kind.number + p.transpose), clamp7(e.value));
      }
      instrument->midi_message(static_cast<std::size_t>(at - start), message);
    }
  }
}

std::bitset<128> chase_clip_controllers(const tssn::Session& session, const tssn::Track& track, std::int64_t pos,
                                        TrackRuntime& runtime) {
  std::bitset<128> sent;
  auto* instrument = runtime.instrument.instance.get();
  if (instrument == nullptr) return sent;
  instrument->midi_message(0, 0x79B0);
  if (track.active_playlist >= track.playlists.size()) return sent;
  const auto& map = session.tempo;
  const std::uint32_t rate = session.sample_rate;
  const std::int64_t offset = midi_track_offset(session.edit.values, track.id);
  const std::int64_t p = offset == INT64_MIN ? INT64_MAX : sat_add(pos, -offset);
  const std::int64_t delay = properties_of(session, track.id).delay;
  struct Slot {
    bool filled = false;
    std::int64_t at = 0;
    std::int32_t value = 0;
  };
  std::array<Slot, 131> slots{};
  for (const auto& clip : track.playlists[track.active_playlist].clips) {
    if (clip.muted || clip.content.kind != tssn::ClipContent::Kind::Midi || clip.start >= p) continue;
    const std::int64_t clip_tick = time::samples_to_tick(map, clip.start, rate);
    const std::int64_t limit = std::min(p, sat_add(clip.start, clip.length));
    for (const auto& e : clip.content.sequence.ctrls) {
      if (e.tick < 0 || e.kind.kind == midi::CtrlKind::Kind::PolyPressure) continue;
      const std::int64_t at = time::tick_to_samples(map, sat_add(clip_tick, std::max<std::int64_t>(sat_add(e.tick, delay), 0)), rate);
      if (at == INT64_MAX || at >= limit) continue;
      std::size_t index = 0;
      switch (e.kind.kind) {
        case midi::CtrlKind::Kind::Cc: index = e.kind.number & 0x7F; break;
        case midi::CtrlKind::Kind::PitchBend: index = 128; break;
        case midi::CtrlKind::Kind::ChannelPressure: index = 129; break;
        case midi::CtrlKind::Kind::Program: index = 130; break;
        case midi::CtrlKind::Kind::PolyPressure: continue;
      }
      Slot& slot = slots[index];
      if (slot.filled && at < slot.at) continue;
      slot = {true, at, e.value};
    }
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].filled) continue;
    const std::uint8_t v = clamp7(slots[i].value);
    if (i < 128) {
      instrument->midi_message(0, dsp::pack_midi_message(0xB0, static_cast<std::uint8_t>(i), v));
      sent.set(i);
    } else if (i == 128) {
      const int w = std::clamp(slots[i].value + 8192, 0, 16383);
      instrument->midi_message(0, dsp::pack_midi_message(0xE0, static_cast<std::uint8_t>(w & 0x7F), static_cast<std::uint8_t>(w >> 7)));
    } else {
      instrument->midi_message(0, dsp::pack_midi_message(i == 129 ? 0xD0 : 0xC0, v, 0));
    }
  }
  return sent;
}

bool note_held_by_live_input(const TrackRuntime& runtime, std::uint8_t note) {
  return note_held_by_live_input(runtime.tracker, note);
}

void stop_clip_midi(TrackRuntime& runtime, bool release_sustain) {
  auto* instrument = runtime.instrument.instance.get();
  if (instrument == nullptr) return;
  for (const auto note : runtime.held_clip_notes) {
    if (!note_held_by_live_input(runtime.tracker, note)) instrument->note_off(0, note);
  }
  runtime.held_clip_notes.clear();
  if (release_sustain || runtime.clip_midi_sent) {
    instrument->midi_message(0, kSustainRelease);
    runtime.clip_midi_sent = false;
  }
}

}  // namespace tessaphon::mix
