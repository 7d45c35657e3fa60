#include "tessaphon/engine/cmd/edit_more/playlist_copy_commands.hpp"

#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/track/track_playlists.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

enum class PlaylistDestination : std::uint8_t { Target, New, Duplicate };

bool holds_timeline_clips(tssn::TrackKind kind) {
  using K = tssn::TrackKind;
  return kind == K::Audio || kind == K::Midi || kind == K::Instrument || kind == K::Video;
}

// Appends a playlist named after the track and its position ("Gtr.03"), empty or holding copies
// of the main playlist's clips with new ids; gives its index.
std::expected<std::uint64_t, std::string> append_playlist(tssn::Session& session, std::uint64_t id, bool duplicate) {
  std::vector<tssn::Clip> clips;
  if (duplicate) {
    for (const auto& clip : find_active_playlist(session, id)->clips) {
      const auto fresh = tssn::allocate_id(session);
      if (!fresh) return std::unexpected(fresh.error());
      clips.push_back(clip);
      clips.back().id = *fresh;
    }
  }
  tssn::Track* track = tssn::find_track(session.tracks, id);
  const std::uint64_t index = track->playlists.size();
  track->playlists.push_back({fmt::format("{}.{:02}", track->name, index + 1), std::move(clips)});
  return index;
}

// The designated target playlist of the track, checked before anything changes so that a
// refusal leaves the session untouched.
std::expected<std::uint64_t, CommandError> checked_target(const tssn::Session& session, const tssn::Track& track,
                                                          std::string_view command) {
  const auto target = target_playlist(session, track.id);
  if (!target) {
    return std::unexpected(
        command_error(command, "designate a target playlist first (Track › Designate as Target Playlist)"));
  }
  if (*target == track.active_playlist) {
    return std::unexpected(command_error(command, "the target playlist is the main playlist"));
  }
  return *target;
}

std::expected<Json, CommandError> copy_selection_to_playlist(Engine& engine, const Json& args,
                                                             PlaylistDestination destination, bool move,
                                                             std::string_view command) {
  const auto tracks = resolve_tracks(engine, command, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, command, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(command, "the selection is empty"));
  const bool shuffle = engine.session().edit.edit_mode == tssn::EditMode::Shuffle;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> handled;  // track, target playlist
  for (const auto id : *tracks) {
    const tssn::Track* track = tssn::find_track(engine.session().tracks, id);
    if (track == nullptr || !holds_timeline_clips(track->kind) || track->active_playlist >= track->playlists.size()) {
      continue;
    }
    std::uint64_t target = 0;
    if (destination == PlaylistDestination::Target) {
      const auto checked = checked_target(engine.session(), *track, command);
      if (!checked) return std::unexpected(checked.error());
      target = *checked;
    }
    handled.emplace_back(id, target);
  }
  auto& session = engine.session_mut();
  Json done = Json::array();
  for (const auto& [id, target] : handled) {
    const std::uint64_t main = tssn::find_track(session.tracks, id)->active_playlist;
    auto index = std::expected<std::uint64_t, std::string>(target);
    if (destination != PlaylistDestination::Target) {
      index = append_playlist(session, id, destination == PlaylistDestination::Duplicate);
      if (!index) return std::unexpected(command_error_owned(command, std::move(index.error())));
    }
    auto copies = copy_track_range(session, id, range->start, range->end);
    if (move) std::erase_if(copies, [](const tssn::Clip& clip) { return clip_locked(clip); });
    tssn::find_track(session.tracks, id)->active_playlist = *index;
    for (auto& copy : copies) {
      const auto fresh = tssn::allocate_id(session);
      if (!fresh) return std::unexpected(command_error_owned(command, fresh.error()));
      copy.id = *fresh;
      copy.start = base::saturating_add(copy.start, range->start);
      place_clip_on_track(session, id, std::move(copy));
    }
    tssn::find_track(session.tracks, id)->active_playlist = main;
    if (move) clear_range(session, id, range->start, range->end, shuffle, true);
    Json entry = Json::object();
    add_field(entry, "track", id);
    add_field(entry, "playlist", *index);
    done.push_back(std::move(entry));
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::move(done));
  return answer;
}

}  // namespace

std::expected<Json, CommandError> edit_copy_to_target_playlist_command(Engine& engine, const Json& args) {
  return copy_selection_to_playlist(engine, args, PlaylistDestination::Target, false, "edit.copy_to_target_playlist");
}
std::expected<Json, CommandError> edit_copy_to_duplicate_playlist_command(Engine& engine, const Json& args) {
  return copy_selection_to_playlist(engine, args, PlaylistDestination::Duplicate, false,
                                    "edit.copy_to_duplicate_playlist");
}
std::expected<Json, CommandError> edit_move_to_target_playlist_command(Engine& engine, const Json& args) {
  return copy_selection_to_playlist(engine, args, PlaylistDestination::Target, true, "edit.move_to_target_playlist");
}
std::expected<Json, CommandError> edit_move_to_new_playlist_command(Engine& engine, const Json& args) {
  return copy_selection_to_playlist(engine, args, PlaylistDestination::New, true, "edit.move_to_new_playlist");
}
std::expected<Json, CommandError> edit_move_to_duplicate_playlist_command(Engine& engine, const Json& args) {
  return copy_selection_to_playlist(engine, args, PlaylistDestination::Duplicate, true,
                                    "edit.move_to_duplicate_playlist");
}

}  // namespace tessaphon::engine
