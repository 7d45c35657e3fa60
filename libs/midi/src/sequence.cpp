#include "tessaphon/midi/sequence.hpp"

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::midi {

namespace {

// Channel, kind and carried number packed into one key for the duplicate pass.
std::uint32_t ctrl_key(const CtrlEvent& e) {
  return (std::uint32_t{e.channel} << 16) | (std::uint32_t(e.kind.kind) << 8) | e.kind.carried_number();
}

}  // namespace

void sequence_sort_events(Sequence& s) {
  std::ranges::stable_sort(s.notes, {}, [](const Note& n) {
    return std::tuple(n.start, n.pitch, n.channel, n.length, n.velocity);
  });
  std::ranges::stable_sort(s.ctrls, {}, &CtrlEvent::tick);
  std::ranges::stable_sort(s.sysex, {}, &SysExEvent::tick);
}

std::size_t sequence_remove_duplicates(Sequence& s) {
  const std::size_t before = s.notes.size() + s.ctrls.size();

  std::ranges::stable_sort(s.notes, [](const Note& a, const Note& b) {
    return std::tie(a.start, a.pitch, a.channel, b.length) < std::tie(b.start, b.pitch, b.channel, a.length);
  });
  const auto same_place = [](const Note& a, const Note& b) {
    return a.start == b.start && a.pitch == b.pitch && a.channel == b.channel;
  };
  s.notes.erase(std::unique(s.notes.begin(), s.notes.end(), same_place), s.notes.end());

  std::ranges::stable_sort(s.ctrls, {}, &CtrlEvent::tick);
  struct Seen {
    std::int64_t tick;
    std::size_t position;
  };
  std::unordered_map<std::uint32_t, Seen> seen;
  std::vector<CtrlEvent> kept;
  kept.reserve(s.ctrls.size());
  for (const CtrlEvent& e : s.ctrls) {
    const auto [it, fresh] = seen.try_emplace(ctrl_key(e), Seen{e.tick, kept.size()});
    if (!fresh && it->second.tick == e.tick) {
      kept[it->second.position] = e;
      continue;
    }
    it->second = Seen{e.tick, kept.size()};
    kept.push_back(e);
  }
  s.ctrls = std::move(kept);

  sequence_sort_events(s);
  return before - (s.notes.size() + s.ctrls.size());
}

std::int64_t sequence_end_tick(const Sequence& s) {
  if (s.notes.empty() && s.ctrls.empty() && s.sysex.empty()) return 0;
  std::int64_t end = std::numeric_limits<std::int64_t>::min();
  for (const Note& n : s.notes) end = std::max(end, base::saturating_add(n.start, n.length));
  for (const CtrlEvent& e : s.ctrls) end = std::max(end, e.tick);
  for (const SysExEvent& e : s.sysex) end = std::max(end, e.tick);
  return end;
}

}  // namespace tessaphon::midi
