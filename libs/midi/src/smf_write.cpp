#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "smf_chunk.hpp"
#include "tessaphon/base/numeric.hpp"
#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {

namespace {

using Role = ChunkEvent::Role;

SmfError write_failed(std::string reason) { return SmfError{SmfError::Kind::WriteFailed, 0, 0, std::move(reason)}; }

std::uint64_t tick_or_zero(std::int64_t tick) { return static_cast<std::uint64_t>(std::max<std::int64_t>(tick, 0)); }

std::string shortest(double value) {
  if (std::isnan(value)) return "NaN";
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

std::uint8_t held_7bit(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 127)); }

bool is_empty(const SmfFile& f) {
  return f.tracks.empty() && f.tempos.empty() && f.meters.empty() && f.markers.empty() && f.keys.empty();
}

std::expected<void, SmfError> check_sysex(const SmfFile& file) {
  std::uint64_t bytes = 0;
  std::uint64_t packets = 0;
  for (const SmfTrack& t : file.tracks) {
    for (const SysExEvent& e : t.sequence.sysex) {
      if (e.status != 0xF0 && e.status != 0xF7) return std::unexpected(write_failed("SysEx status must be F0 or F7"));
      bytes += e.data.size();
      if (bytes > kSmfMaxSysExBytes) return std::unexpected(SmfError{SmfError::Kind::SysExPayloadLimit, 0, kSmfMaxSysExBytes, {}});
      if (++packets > kSmfMaxSysExPackets) {
        return std::unexpected(SmfError{SmfError::Kind::SysExPacketLimit, 0, kSmfMaxSysExPackets, {}});
      }
    }
  }
  return {};
}

std::expected<void, SmfError> add_meta(std::vector<ChunkEvent>& out, std::uint8_t type, std::span<const std::uint8_t> data,
                                       std::uint64_t tick, std::uint8_t order) {
  auto bytes = encode_meta_event(type, data);
  if (!bytes) return std::unexpected(bytes.error());
  out.push_back(ChunkEvent{Role::Single, 0, std::move(*bytes), tick, order});
  return {};
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::expected<void, SmfError> conductor_events(const SmfFile& file, std::vector<ChunkEvent>& out) {
  for (const SmfTempo& t : file.tempos) {
    if (!std::isfinite(t.bpm) || t.bpm <= 0.0) return std::unexpected(write_failed("invalid tempo " + shortest(t.bpm) + " bpm"));
    const auto micros = static_cast<std::uint32_t>(std::clamp<std::int64_t>(base::round_to_i64(60'000'000.0 / t.bpm), 1, 0xFFFFFF));
    const std::uint8_t data[] = {static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
                                 static_cast<std::uint8_t>(micros)};
    if (auto ok = add_meta(out, 0x51, data, tick_or_zero(t.tick), 0); !ok) return ok;
  }
  for (const SmfMeter& m : file.meters) {
    if (!std::has_single_bit(m.denominator)) {
      return std::unexpected(write_failed("meter denominator " + std::to_string(m.denominator) + " is not a power of two"));
    }
    const std::uint8_t data[] = {m.numerator, static_cast<std::uint8_t>(std::countr_zero(m.denominator)), 24, 8};
    if (auto ok = add_meta(out, 0x58, data, tick_or_zero(m.tick), 1); !ok) return ok;
  }
  for (const SmfKey& k : file.keys) {
    const std::uint8_t data[] = {static_cast<std::uint8_t>(std::clamp<int>(k.sharps, -7, 7)), std::uint8_t{k.minor}};
    if (auto ok = add_meta(out, 0x59, data, tick_or_zero(k.tick), 2); !ok) return ok;
  }
  for (const SmfMarker& m : file.markers) {
    if (auto ok = add_meta(out, 0x06, bytes_of(m.text), tick_or_zero(m.tick), 3); !ok) return ok;
  }
  return {};
}

struct PlacedNote {
  std::uint8_t channel = 0;
  std::uint8_t pitch = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool skipped = false;
};

// Notes of one key never overlap in the file and a key never starts twice at one tick: a second
// start at the same tick is dropped (the longest stays) and an earlier note ends where the next
// one of its key starts.
void note_events(const std::vector<Note>& notes, std::vector<ChunkEvent>& out) {
  std::vector<PlacedNote> placed;
  placed.reserve(notes.size());
  for (const Note& n : notes) {
    const std::uint64_t start = tick_or_zero(n.start);
    const std::uint64_t end = std::max(start + 1, tick_or_zero(base::saturating_add(n.start, n.length)));
    placed.push_back(PlacedNote{static_cast<std::uint8_t>(n.channel & 0x0F), std::min<std::uint8_t>(n.pitch, 127), start, end});
  }
  std::vector<std::size_t> order(placed.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    const PlacedNote& x = placed[a];
    const PlacedNote& y = placed[b];
    if (x.channel != y.channel) return x.channel < y.channel;
    if (x.pitch != y.pitch) return x.pitch < y.pitch;
    if (x.start != y.start) return x.start < y.start;
    return x.end > y.end;
  });
  PlacedNote* last = nullptr;
  for (const std::size_t i : order) {
    PlacedNote& n = placed[i];
    if (last && last->channel == n.channel && last->pitch == n.pitch) {
      if (last->start == n.start) {
        n.skipped = true;
        continue;
      }
      last->end = std::min(last->end, n.start);
    }
    last = &n;
  }
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const PlacedNote& n = placed[i];
    if (n.skipped) continue;
    const auto velocity = static_cast<std::uint8_t>(std::clamp<int>(notes[i].velocity, 1, 127));
    const auto release = std::min<std::uint8_t>(notes[i].release_velocity, 127);
    out.push_back(ChunkEvent{Role::Single, 0, {static_cast<std::uint8_t>(0x90 | n.channel), n.pitch, velocity}, n.start, 4});
    out.push_back(ChunkEvent{Role::Single, 0, {static_cast<std::uint8_t>(0x80 | n.channel), n.pitch, release}, n.end, 1});
  }
}

void ctrl_events(const std::vector<CtrlEvent>& ctrls, std::vector<ChunkEvent>& out) {
  for (const CtrlEvent& e : ctrls) {
    const auto ch = static_cast<std::uint8_t>(e.channel & 0x0F);
    const std::uint8_t v = held_7bit(e.value);
    const std::uint8_t number = std::min<std::uint8_t>(e.kind.number, 127);
    std::vector<std::uint8_t> bytes;
    switch (e.kind.kind) {
      case CtrlKind::Kind::Cc: bytes = {static_cast<std::uint8_t>(0xB0 | ch), number, v}; break;
      case CtrlKind::Kind::PitchBend: {
        const auto bend = std::clamp<std::int64_t>(std::int64_t{e.value} + 8192, 0, 16383);
        bytes = {static_cast<std::uint8_t>(0xE0 | ch), static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)};
        break;
      }
      case CtrlKind::Kind::ChannelPressure: bytes = {static_cast<std::uint8_t>(0xD0 | ch), v}; break;
      case CtrlKind::Kind::PolyPressure: bytes = {static_cast<std::uint8_t>(0xA0 | ch), number, v}; break;
      case CtrlKind::Kind::Program: bytes = {static_cast<std::uint8_t>(0xC0 | ch), v}; break;
    }
    out.push_back(ChunkEvent{Role::Single, 0, std::move(bytes), tick_or_zero(e.tick), 3});
  }
}

// A F0 packet without its closing F7 that a F7 packet follows starts a message split over
// packets; those go out as one run, ranked so that nothing of their tick comes between them.
void sysex_events(const std::vector<SysExEvent>& sysex, std::uint64_t group, std::vector<ChunkEvent>& out) {
  std::vector<const SysExEvent*> packets;
  for (const SysExEvent& e : sysex) packets.push_back(&e);
  std::ranges::stable_sort(packets, {}, [](const SysExEvent* e) { return tick_or_zero(e->tick); });
  const auto ends_with_f7 = [](const SysExEvent* e) { return !e->data.empty() && e->data.back() == 0xF7; };
  std::optional<std::uint64_t> split_tick;
  std::size_t i = 0;
  while (i < packets.size()) {
    const SysExEvent* p = packets[i];
    if (p->status == 0xF0 && !ends_with_f7(p) && i + 1 < packets.size() && packets[i + 1]->status == 0xF7) {
      ChunkEvent first = encode_sysex_event(*p, 5);
      first.role = Role::SplitFirst;
      first.group = group;
      split_tick = first.tick;
      out.push_back(std::move(first));
      for (++i; i < packets.size() && packets[i]->status == 0xF7;) {
        ChunkEvent next = encode_sysex_event(*packets[i], 0);
        next.role = Role::SplitNext;
        next.group = group;
        next.order = next.tick == *split_tick ? 5 : 0;
        out.push_back(std::move(next));
        if (ends_with_f7(packets[i++])) break;
      }
      continue;
    }
    const std::uint64_t tick = tick_or_zero(p->tick);
    out.push_back(encode_sysex_event(*p, split_tick == tick ? 5 : 2));
    ++i;
  }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, SmfError> write_smf(const SmfFile& file) {
  if (auto ok = check_sysex(file); !ok) return std::unexpected(ok.error());
  const bool empty = is_empty(file);
  const std::uint64_t chunks = empty ? 0 : file.tracks.size() + 1;
  if (chunks > 65535) return std::unexpected(write_failed("more than 65535 tracks"));

  const bool single = file.format == 0;
  const std::uint64_t count = single ? 1 : chunks;
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(single ? 0 : 1),
                                static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count), 0x03, 0xC0};

  std::vector<ChunkEvent> events;
  if (auto ok = conductor_events(file, events); !ok) return std::unexpected(ok.error());
  if (!single && !empty) {
    if (auto ok = encode_track_chunk(events, out); !ok) return std::unexpected(ok.error());
    events.clear();
  }
  for (std::size_t g = 0; g < file.tracks.size(); ++g) {
    const SmfTrack& track = file.tracks[g];
    if (!track.name.empty()) {
      if (auto ok = add_meta(events, 0x03, bytes_of(track.name), 0, 0); !ok) return std::unexpected(ok.error());
    }
    note_events(track.sequence.notes, events);
    ctrl_events(track.sequence.ctrls, events);
    sysex_events(track.sequence.sysex, g, events);
    if (!single) {
      if (auto ok = encode_track_chunk(events, out); !ok) return std::unexpected(ok.error());
      events.clear();
    }
  }
  if (single) {
    if (auto ok = encode_track_chunk(events, out); !ok) return std::unexpected(ok.error());
  }
  return out;
}

}  // namespace tessaphon::midi
