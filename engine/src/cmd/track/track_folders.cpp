#include "tessaphon/engine/cmd/track/track_folders.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/track/folder_tree.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/track_lists.hpp"
#include "tessaphon/engine/session/track_queries.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

using FolderRoute = tssn::OutputTarget;

// The "to" index: integers as they are (saturating), fractions truncated, anything else 0.
std::int64_t move_index(const Json& params) {
  const Json* to = param_get(params, "to");
  if (to == nullptr || !to->is_number()) return 0;
  if (to->is_number_unsigned()) {
    const auto value = to->get<std::uint64_t>();
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(value);
  }
  if (to->is_number_integer()) return to->get<std::int64_t>();
  return base::trunc_to_i64(to->get<double>());
}

// The bus of the folder `id`, when that track exists.
std::optional<std::uint64_t> bus_of_folder(const tssn::TrackList& tracks, std::optional<std::uint64_t> id) {
  if (!id) return std::nullopt;
  const auto at = track_position(tracks, *id);
  return at ? folder_bus(tracks[*at]) : std::nullopt;
}

}  // namespace

TrackOutcome track_move_command(Engine& engine, const Json& params) {
  const auto id = required_track_arg(engine, "track.move", params);
  if (!id) return std::unexpected(id.error());
  const std::int64_t to = move_index(params);
  tssn::Session& session = engine.session_mut();
  const auto from = track_position(std::as_const(session.tracks), *id);
  if (from) {
    const auto last = static_cast<std::int64_t>(session.tracks.size()) - 1;
    move_track_row(session.tracks, *from, static_cast<std::size_t>(std::clamp<std::int64_t>(to, 0, last)));
  }
  return Json::object();
}

TrackOutcome track_move_to_new_folder_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.move_to_new_folder";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const std::string name(param_str(params, "name").value_or("Folder"));
  tssn::Session& session = engine.session_mut();
  const auto& tracks = std::as_const(session.tracks);

  std::size_t top = tracks.size();
  for (const std::size_t at : track_indices(session, *targets)) top = std::min(top, at);
  if (top == tracks.size()) top = 0;

  const tssn::ChannelFormat stereo{tssn::ChannelVariant::Stereo};
  const auto folder = tssn::add_track(session, tssn::TrackKind::Folder, stereo, name);
  if (!folder) return std::unexpected(track_error(kCommand, folder.error()));
  const auto added_at = *track_position(tracks, *folder);
  move_track_row(session.tracks, added_at, std::min(top, tracks.size() - 1));

  const std::size_t folder_at = *track_position(tracks, *folder);
  const std::string bus_name = unique_bus_name(session.busses, tracks[folder_at].name + " Bus");
  const auto bus = tssn::ensure_bus(session, bus_name, stereo);
  if (!bus) return std::unexpected(track_error(kCommand, bus.error()));
  session.tracks[folder_at].mixer.input = FolderRoute::to_bus(*bus);

  for (const std::size_t at : track_indices(session, *targets)) {
    tssn::Track& member = session.tracks[at];
    member.folder = *folder;
    if (member.mixer.output == FolderRoute::main()) member.mixer.output = FolderRoute::to_bus(*bus);
  }
  place_in_folder(session, *folder, *targets);

  Json answer = Json::object();
  add_field(answer, "folder", *folder);
  add_field(answer, "bus", *bus);
  return answer;
}

TrackOutcome track_move_to_folder_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.move_to_folder";
  const auto destination = required_track_arg(engine, kCommand, params, "folder");
  if (!destination) return std::unexpected(destination.error());
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto& tracks = std::as_const(session.tracks);
  const auto destination_at = track_position(tracks, *destination);
  if (!destination_at || tracks[*destination_at].kind != tssn::TrackKind::Folder)
    return std::unexpected(track_error(kCommand, "`folder` is not a folder track"));

  // A folder never moves into itself or into its own contents.
  const auto above = folder_ancestors(tracks, tracks[*destination_at]);
  std::vector<std::uint64_t> kept;
  for (const std::uint64_t id : *targets) {
    if (id != *destination && std::find(above.begin(), above.end(), id) == above.end()) kept.push_back(id);
  }
  const auto moving = top_level_tracks(kept, tracks);
  if (moving.empty()) return std::unexpected(track_error(kCommand, "nothing to move into that folder"));

  const auto new_bus = folder_bus(tracks[*destination_at]);
  for (const std::size_t at : track_indices(session, moving)) {
    const auto old_bus = bus_of_folder(tracks, tracks[at].folder);
    tssn::Track& track = session.tracks[at];
    track.folder = *destination;
    const FolderRoute output = track.mixer.output;
    if (new_bus && (output == FolderRoute::main() || (old_bus && output == FolderRoute::to_bus(*old_bus))))
      track.mixer.output = FolderRoute::to_bus(*new_bus);
  }
  place_in_folder(session, *destination, moving);

  Json answer = Json::object();
  add_field(answer, "folder", *destination);
  add_field(answer, "moved", static_cast<std::uint64_t>(moving.size()));
  return answer;
}

TrackOutcome track_remove_from_folder_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.remove_from_folder", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto& tracks = std::as_const(session.tracks);
  std::uint64_t removed = 0;
  for (const std::uint64_t id : top_level_tracks(*targets, tracks)) {
    const auto at = track_position(tracks, id);
    if (!at || !tracks[*at].folder) continue;
    const std::uint64_t parent = *tracks[*at].folder;
    const auto parent_at = track_position(tracks, parent);
    const auto old_bus = parent_at ? folder_bus(tracks[*parent_at]) : std::nullopt;
    const auto grandparent = parent_at ? tracks[*parent_at].folder : std::nullopt;
    const auto new_bus = bus_of_folder(tracks, grandparent);

    tssn::Track& track = session.tracks[*at];
    track.folder = grandparent;
    if (old_bus && track.mixer.output == FolderRoute::to_bus(*old_bus))
      track.mixer.output = new_bus ? FolderRoute::to_bus(*new_bus) : FolderRoute::main();
    ++removed;

    // The track and its contents now follow the contents of the folder it left.
    const auto positions = track_positions(tracks);
    std::set<std::uint64_t> subtree{id};
    for (const auto& other : tracks) {
      if (is_inside(tracks, positions, other, id)) subtree.insert(other.id);
    }
    place_after_contents(session.tracks, subtree, parent);
  }
  Json answer = Json::object();
  add_field(answer, "removed", removed);
  return answer;
}

}  // namespace tessaphon::engine
