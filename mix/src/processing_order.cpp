#include "tessaphon/mix/processing_order.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "tessaphon/base/sip_hash.hpp"
#include "tessaphon/mix/channel_widths.hpp"

namespace tessaphon::mix {

using tssn::OutputTarget;
using tssn::Track;
using tssn::TrackKind;

namespace {

bool is_aux_like(const Track& t) { return t.kind == TrackKind::Aux || t.kind == TrackKind::Folder; }

std::vector<std::uint64_t> written_buses(const Track& t) {
  std::vector<std::uint64_t> out;
  auto add = [&](std::uint64_t id) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  if (t.mixer.output.kind == OutputTarget::Kind::Bus) add(t.mixer.output.bus);
  for (const auto& s : t.mixer.sends) {
    if (s && s->target.kind == OutputTarget::Kind::Bus) add(s->target.bus);
  }
  return out;
}

bool soloed_vca(const tssn::Session& session, const std::optional<std::uint64_t>& vca) {
  if (!vca) return false;
  const Track* v = session.tracks.find_if(
      [&](const Track& t) { return t.id == *vca && t.kind == TrackKind::Vca && !t.inactive && t.mixer.solo; });
  return v != nullptr;
}

void hash_bytes(base::SipHasher13& h, std::uint8_t b) { h.write(std::span<const std::uint8_t>(&b, 1)); }
void hash_text(base::SipHasher13& h, std::string_view text) {
  h.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  hash_bytes(h, 0xFF);
}
void hash_format(base::SipHasher13& h, tssn::ChannelFormat f) {
  hash_bytes(h, static_cast<std::uint8_t>(f.variant));
  if (f.variant == tssn::ChannelVariant::Ambisonics) hash_bytes(h, f.order);
}
void hash_route(base::SipHasher13& h, const OutputTarget& r) {
  hash_bytes(h, static_cast<std::uint8_t>(r.kind));
  if (r.kind == OutputTarget::Kind::Bus) h.write_u64(r.bus);
  if (r.kind == OutputTarget::Kind::Hardware) hash_text(h, r.hardware);
}

}  // namespace

std::vector<std::uint64_t> track_processing_order(const tssn::Session& session) {
  const auto& tracks = session.tracks;
  std::vector<std::uint64_t> first;
  std::vector<std::uint64_t> aux;
  for (std::uint64_t i = 0; i < tracks.size(); ++i) (is_aux_like(tracks[i]) ? aux : first).push_back(i);
  std::unordered_map<std::uint64_t, std::uint64_t> level;  // track index -> level
  std::vector<std::vector<std::uint64_t>> writes(aux.size());
  std::unordered_map<std::uint64_t, std::int64_t> writers;
  std::unordered_map<std::uint64_t, std::uint64_t> bus_level;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> readers;
  for (std::size_t a = 0; a < aux.size(); ++a) {
    writes[a] = written_buses(tracks[aux[a]]);
    for (const auto b : writes[a]) ++writers[b];
  }
  std::deque<std::size_t> queue;
  for (std::size_t a = 0; a < aux.size(); ++a) {
    const auto& in = tracks[aux[a]].mixer.input;
    if (in.kind == OutputTarget::Kind::Bus) {
      readers[in.bus].push_back(a);
      if (writers[in.bus] == 0) queue.push_back(a);
    } else {
      queue.push_back(a);
    }
  }
  std::vector<std::uint64_t> levels(aux.size(), 0);
  std::size_t taken = 0;
  while (!queue.empty()) {
    const std::size_t a = queue.front();
    queue.pop_front();
    ++taken;
    for (const auto b : writes[a]) {
      bus_level[b] = std::max(bus_level[b], levels[a] + 1);
      if (--writers[b] == 0) {
        for (const auto r : readers[b]) {
          levels[r] = bus_level[b];
          queue.push_back(r);
        }
      }
    }
  }
  if (taken < aux.size()) {
    std::fill(levels.begin(), levels.end(), 0);
    std::vector<bool> active(aux.size(), true);
    for (std::uint64_t pass = 1; pass <= 8; ++pass) {
      std::vector<std::uint64_t> written;
      for (std::size_t a = 0; a < aux.size(); ++a) {
        if (!active[a]) continue;
        for (const auto b : writes[a]) written.push_back(b);
      }
      bool any = false;
      for (std::size_t a = 0; a < aux.size(); ++a) {
        const auto& in = tracks[aux[a]].mixer.input;
        const bool fed = in.kind == OutputTarget::Kind::Bus &&
                         std::find(written.begin(), written.end(), in.bus) != written.end();
        active[a] = fed;
        if (fed) {
          levels[a] = pass;
          any = true;
        }
      }
      if (!any) break;
    }
  }
  std::vector<std::size_t> positions(aux.size());
  for (std::size_t a = 0; a < aux.size(); ++a) positions[a] = a;
  std::stable_sort(positions.begin(), positions.end(),
                   [&](std::size_t x, std::size_t y) { return levels[x] < levels[y]; });
  for (const auto a : positions) first.push_back(aux[a]);
  return first;
}

std::uint64_t structure_fingerprint(const tssn::Session& session) {
  base::SipHasher13 h;
  for (const Track& t : session.tracks) {
    h.write_u64(t.id);
    hash_bytes(h, static_cast<std::uint8_t>(t.kind));
    hash_format(h, t.format);
    hash_bytes(h, t.inactive ? 1 : 0);
    h.write_u64(t.mixer.inserts.size());
    hash_route(h, t.mixer.input);
    hash_route(h, t.mixer.output);
    for (const auto& ins : t.mixer.inserts) {
      hash_bytes(h, ins ? 1 : 0);
      if (ins) hash_text(h, ins->plugin);
    }
    for (const auto& s : t.mixer.sends) {
      if (s) hash_route(h, s->target);
    }
    hash_bytes(h, t.instrument ? 1 : 0);
    if (t.instrument) hash_text(h, t.instrument->plugin);
    if (!t.instrument || !t.instrument->sample) {
      hash_bytes(h, 0);
      hash_bytes(h, 0);
    } else {
      hash_bytes(h, 1);
      h.write_u64(*t.instrument->sample);
      const auto found = session.source_audio.find(*t.instrument->sample);
      if (found != session.source_audio.end()) {
        hash_bytes(h, 1);
        h.write_u64(reinterpret_cast<std::uintptr_t>(found->second.get()));
      } else {
        hash_bytes(h, 0);
      }
    }
  }
  for (const auto& b : session.busses) {
    h.write_u64(b.id);
    hash_format(h, b.format);
  }
  hash_format(h, main_layout(session).format);
  return h.finish();
}

bool silenced_by_solo(const tssn::Session& session, const Track& track, bool any_solo) {
  if (!any_solo) return false;
  if (track.kind == TrackKind::Vca || track.mixer.solo_safe || track.mixer.solo) return false;
  if (soloed_vca(session, track.mixer.vca)) return false;
  if (track.mixer.input.kind == OutputTarget::Kind::Bus) {
    const std::uint64_t bus = track.mixer.input.bus;
    for (const Track& f : session.tracks) {
      if (f.inactive || f.kind == TrackKind::Vca) continue;
      bool feeds = f.mixer.output.kind == OutputTarget::Kind::Bus && f.mixer.output.bus == bus;
      for (const auto& s : f.mixer.sends) {
        if (s && s->target.kind == OutputTarget::Kind::Bus && s->target.bus == bus) feeds = true;
      }
      if (feeds && (f.mixer.solo || soloed_vca(session, f.mixer.vca))) return false;
    }
  }
  return true;
}

bool any_track_soloed(const tssn::Session& session) {
  for (const Track& t : session.tracks) {
    if (t.inactive || t.kind == TrackKind::Vca) continue;
    if (t.mixer.solo || soloed_vca(session, t.mixer.vca)) return true;
  }
  return false;
}

}  // namespace tessaphon::mix
