#include "tessaphon/engine/cmd/track/track_deletion.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/track/folder_tree.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

using Route = tssn::OutputTarget;

// A deleted folder's bus, and where the tracks routed into it go instead.
struct BusRemoval {
  std::uint64_t bus = 0;
  Route replacement;
};

// A surviving member of a deleted folder: its new parent and the output it takes over.
struct MemberMove {
  std::size_t at = 0;
  std::optional<std::uint64_t> parent;
  std::optional<std::uint64_t> old_bus;
  std::optional<std::uint64_t> new_bus;
};

// The nearest folder above `track` that exists and is not deleted.
const tssn::Track* surviving_parent(const tssn::TrackList& tracks, const TrackPositions& positions,
                                    const tssn::Track& track, const std::set<std::uint64_t>& deleted) {
  for (const std::uint64_t id : folder_ancestors(tracks, positions, track)) {
    const auto at = positions.find(id);
    if (at == positions.end()) return nullptr;
    if (!deleted.contains(id)) return &tracks[at->second];
  }
  return nullptr;
}

bool sends_to(const tssn::Mixer& mixer, std::uint64_t bus) {
  return std::any_of(mixer.sends.begin(), mixer.sends.end(), [&](const auto& send) {
    return send && send->target == Route::to_bus(bus);
  });
}

// Whether a track that stays still uses `bus`: as input, through a send, or as output from
// outside `folder`.
bool bus_still_used(const tssn::TrackList& tracks, const TrackPositions& positions,
                    const std::set<std::uint64_t>& deleted, std::uint64_t bus, std::uint64_t folder) {
  const Route route = Route::to_bus(bus);
  return std::any_of(tracks.begin(), tracks.end(), [&](const tssn::Track& t) {
    if (deleted.contains(t.id)) return false;
    if (t.mixer.input == route || sends_to(t.mixer, bus)) return true;
    return t.mixer.output == route && !is_inside(tracks, positions, t, folder);
  });
}

}  // namespace

TrackOutcome track_delete_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.delete", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto& tracks = std::as_const(session.tracks);
  const auto positions = track_positions(tracks);
  const std::set<std::uint64_t> deleted(targets->begin(), targets->end());

  std::vector<BusRemoval> removals;
  for (const std::uint64_t id : *targets) {
    const auto at = positions.find(id);
    if (at == positions.end()) continue;
    const tssn::Track& folder = tracks[at->second];
    const auto bus = folder_bus(folder);
    if (folder.kind != tssn::TrackKind::Folder || !bus) continue;
    if (bus_still_used(tracks, positions, deleted, *bus, id)) continue;
    const tssn::Track* above = surviving_parent(tracks, positions, folder, deleted);
    const auto above_bus = above ? folder_bus(*above) : std::nullopt;
    removals.push_back({*bus, above_bus ? Route::to_bus(*above_bus) : Route::main()});
  }

  std::vector<MemberMove> moves;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const tssn::Track& member = tracks[i];
    if (deleted.contains(member.id) || !member.folder || !deleted.contains(*member.folder)) continue;
    const auto parent_at = positions.find(*member.folder);
    if (parent_at == positions.end()) continue;
    const tssn::Track& parent = tracks[parent_at->second];
    const tssn::Track* above = surviving_parent(tracks, positions, parent, deleted);
    MemberMove move{i, std::nullopt, folder_bus(parent), std::nullopt};
    if (above) {
      move.parent = above->id;
      move.new_bus = folder_bus(*above);
    }
    moves.push_back(move);
  }
  for (const MemberMove& move : moves) {
    tssn::Track& member = session.tracks[move.at];
    member.folder = move.parent;
    if (move.old_bus && member.mixer.output == Route::to_bus(*move.old_bus))
      member.mixer.output = move.new_bus ? Route::to_bus(*move.new_bus) : Route::main();
  }

  const std::size_t count = session.tracks.erase_if(
      [&](const tssn::Track& t) { return deleted.contains(t.id); });
  std::erase_if(session.edit.selected_tracks, [&](std::uint64_t id) { return deleted.contains(id); });
  for (tssn::Group& group : session.groups) {
    std::erase_if(group.members, [&](std::uint64_t id) { return deleted.contains(id); });
  }

  for (const BusRemoval& removal : removals) {
    std::erase_if(session.busses, [&](const tssn::Bus& b) { return b.id == removal.bus; });
    const Route gone = Route::to_bus(removal.bus);
    const auto& left = std::as_const(session.tracks);
    for (std::size_t i = 0; i < left.size(); ++i) {
      const tssn::Mixer& mixer = left[i].mixer;
      if (mixer.input != gone && mixer.output != gone && !sends_to(mixer, removal.bus)) continue;
      tssn::Mixer& writable = session.tracks[i].mixer;
      if (writable.input == gone) writable.input = Route::none();
      if (writable.output == gone) writable.output = removal.replacement;
      for (auto& send : writable.sends) {
        if (send && send->target == gone) send.reset();
      }
    }
  }

  Json answer = Json::object();
  add_field(answer, "deleted", static_cast<std::uint64_t>(count));
  return answer;
}

}  // namespace tessaphon::engine
