#include "tessaphon/engine/cmd/track/folder_tree.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace tessaphon::engine {

std::optional<std::uint64_t> folder_bus(const tssn::Track& track) {
  if (track.mixer.input.kind != tssn::OutputTarget::Kind::Bus) return std::nullopt;
  return track.mixer.input.bus;
}

std::string unique_bus_name(std::span<const tssn::Bus> busses, std::string_view base,
                            std::optional<std::uint64_t> except) {
  const auto taken = [&](std::string_view name) {
    return std::any_of(busses.begin(), busses.end(), [&](const tssn::Bus& bus) {
      return bus.id != except && bus.name == name;
    });
  };
  if (!taken(base)) return std::string(base);
  // With n buses at most n candidates are taken, so the search ends by n + 2.
  for (std::size_t n = 2;; ++n) {
    std::string candidate = fmt::format("{} {}", base, n);
    if (!taken(candidate)) return candidate;
  }
}

bool is_inside(const tssn::TrackList& tracks, const TrackPositions& positions,
               const tssn::Track& track, std::uint64_t ancestor) {
  const auto chain = folder_ancestors(tracks, positions, track);
  return std::find(chain.begin(), chain.end(), ancestor) != chain.end();
}

std::size_t subtree_end(const tssn::TrackList& tracks, const TrackPositions& positions,
                        std::size_t at) {
  const std::uint64_t folder = tracks[at].id;
  std::size_t end = at + 1;
  while (end < tracks.size() && is_inside(tracks, positions, tracks[end], folder)) ++end;
  return end;
}

void place_after_contents(tssn::TrackList& tracks, const std::set<std::uint64_t>& taken,
                          std::uint64_t anchor) {
  const auto& read = std::as_const(tracks);
  const auto positions = track_positions(read);
  std::vector<std::size_t> kept;
  std::vector<std::size_t> moving;
  for (std::size_t i = 0; i < read.size(); ++i) {
    (taken.contains(read[i].id) ? moving : kept).push_back(i);
  }
  const auto anchor_at = std::find_if(kept.begin(), kept.end(),
                                      [&](std::size_t i) { return read[i].id == anchor; });
  if (anchor_at == kept.end() || moving.empty()) return;
  // The end of the anchor's contents among the tracks that stay.
  auto end = anchor_at + 1;
  while (end != kept.end() && is_inside(read, positions, read[*end], anchor)) ++end;
  const auto split = static_cast<std::size_t>(end - kept.begin());

  // Each track's new place; the list is then reordered by moving its holders, so no track is
  // copied.
  std::unordered_map<const tssn::Track*, std::size_t> place;
  place.reserve(read.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    place.emplace(&read[kept[k]], k < split ? k : k + moving.size());
  }
  for (std::size_t m = 0; m < moving.size(); ++m) place.emplace(&read[moving[m]], split + m);
  tracks.stable_sort([&](const tssn::Track& a, const tssn::Track& b) {
    return place.at(&a) < place.at(&b);
  });
}

void move_track_row(tssn::TrackList& tracks, std::size_t from, std::size_t to) {
  if (from == to) return;
  const auto& read = std::as_const(tracks);
  std::unordered_map<const tssn::Track*, std::size_t> place;
  place.reserve(read.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (i == from) continue;
    if (next == to) ++next;
    place.emplace(&read[i], next++);
  }
  place.emplace(&read[from], to);
  tracks.stable_sort([&](const tssn::Track& a, const tssn::Track& b) { return place.at(&a) < place.at(&b); });
}

void place_in_folder(tssn::Session& session, std::uint64_t folder,
                     std::span<const std::uint64_t> ids) {
  const auto& tracks = std::as_const(session.tracks);
  const auto positions = track_positions(tracks);
  const std::set<std::uint64_t> listed(ids.begin(), ids.end());
  std::set<std::uint64_t> taken;
  for (const auto& track : tracks) {
    if (track.id == folder) continue;
    if (listed.contains(track.id)) {
      taken.insert(track.id);
      continue;
    }
    const auto chain = folder_ancestors(tracks, positions, track);
    if (std::any_of(chain.begin(), chain.end(),
                    [&](std::uint64_t id) { return listed.contains(id); }))
      taken.insert(track.id);
  }
  place_after_contents(session.tracks, taken, folder);
}

}  // namespace tessaphon::engine
