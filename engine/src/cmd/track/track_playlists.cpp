#include "tessaphon/engine/cmd/track/track_playlists.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/engine/edit/clip_paste.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/engine/session/track_lists.hpp"

namespace tessaphon::engine {

namespace {

std::string playlist_mark_key(std::string_view kind, std::uint64_t track) {
  return fmt::format("playlist.{}.{}", kind, track);
}

// A stored mark as a playlist index, when it counts.
std::optional<std::uint64_t> mark_index(const tssn::EditState& edit, const std::string& key) {
  const auto found = edit.values.find(key);
  if (found == edit.values.end()) return std::nullopt;
  const double mark = found->second;
  if (!std::isfinite(mark) || mark < 0.0) return std::nullopt;
  const double whole = std::trunc(mark);
  if (whole >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(whole);
}

TrackOutcome add_playlist(Engine& engine, const Json& params, bool duplicate) {
  const auto targets = resolve_tracks(engine, "track.playlist_new", params);
  if (!targets) return std::unexpected(targets.error());
  const auto given = param_str(params, "name");
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : track_indices(session, *targets)) {
    const tssn::Track& read = std::as_const(session.tracks)[at];
    std::vector<tssn::Clip> clips;
    if (duplicate && read.active_playlist < read.playlists.size()) {
      clips = read.playlists[read.active_playlist].clips;
      for (tssn::Clip& clip : clips) {
        const auto id = tssn::allocate_id(session);
        if (!id) return std::unexpected(track_error("track.playlist_new", id.error()));
        clip.id = *id;
      }
    }
    tssn::Track& track = session.tracks[at];
    const std::string name =
        given ? std::string(*given) : fmt::format("{}.{:02}", track.name, track.playlists.size() + 1);
    track.playlists.push_back(tssn::Playlist{name, std::move(clips)});
    track.active_playlist = track.playlists.size() - 1;
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(*targets));
  return answer;
}

// Makes playlist `to` active on the track at `at` and remembers the one shown before; whether it
// changed anything.
bool show_playlist(tssn::Session& session, std::size_t at, std::uint64_t to) {
  const tssn::Track& read = std::as_const(session.tracks)[at];
  if (to >= read.playlists.size() || to == read.active_playlist) return false;
  session.edit.values[playlist_mark_key("recent", read.id)] = static_cast<double>(read.active_playlist);
  session.tracks[at].active_playlist = to;
  return true;
}

}  // namespace

std::optional<std::uint64_t> target_playlist(const tssn::Session& session, std::uint64_t track) {
  const auto at = track_position(session.tracks, track);
  if (!at) return std::nullopt;
  const auto mark = mark_index(session.edit, playlist_mark_key("target", track));
  if (!mark || *mark >= session.tracks[*at].playlists.size()) return std::nullopt;
  return mark;
}

TrackOutcome track_playlist_new_command(Engine& engine, const Json& params) {
  return add_playlist(engine, params, false);
}

TrackOutcome track_playlist_duplicate_command(Engine& engine, const Json& params) {
  return add_playlist(engine, params, true);
}

TrackOutcome track_playlist_select_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.playlist_select";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const Json* index_value = param_get(params, "index");
  const auto index = index_value ? json_id(*index_value) : std::nullopt;
  const auto name = param_str(params, "name");
  tssn::Session& session = engine.session_mut();
  if (!index && !name) return std::unexpected(track_error(kCommand, "no such playlist"));
  for (const std::size_t at : track_indices(session, *targets)) {
    const auto& playlists = std::as_const(session.tracks)[at].playlists;
    std::optional<std::size_t> chosen;
    if (index) {
      if (*index < playlists.size()) chosen = *index;
    } else {
      for (std::size_t p = 0; p < playlists.size() && !chosen; ++p) {
        if (playlists[p].name == *name) chosen = p;
      }
    }
    if (!chosen) return std::unexpected(track_error(kCommand, "no such playlist"));
    session.tracks[at].active_playlist = *chosen;
  }
  return Json::object();
}

TrackOutcome track_playlist_delete_unused_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.playlist_delete_unused", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  std::uint64_t deleted = 0;
  for (const std::size_t at : track_indices(session, *targets)) {
    const tssn::Track& read = std::as_const(session.tracks)[at];
    if (read.active_playlist >= read.playlists.size()) continue;
    deleted += read.playlists.size() - 1;
    if (read.playlists.size() == 1 && read.active_playlist == 0) continue;
    tssn::Track& track = session.tracks[at];
    tssn::Playlist kept = std::move(track.playlists[track.active_playlist]);
    track.playlists.assign(1, std::move(kept));
    track.active_playlist = 0;
  }
  Json answer = Json::object();
  add_field(answer, "deleted", deleted);
  return answer;
}

TrackOutcome track_playlist_promote_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.playlist_promote";
  const auto track_id = required_track_arg(engine, kCommand, params, "track");
  if (!track_id) return std::unexpected(track_id.error());
  const Json* index_value = param_get(params, "playlist");
  const auto index = index_value ? json_id(*index_value) : std::nullopt;
  if (!index) return std::unexpected(track_error(kCommand, "`playlist` index required"));
  const auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(track_error(kCommand, "give `start` and `end`"));
  tssn::Session& session = engine.session_mut();
  const auto at = track_position(std::as_const(session.tracks), *track_id);
  if (!at) return std::unexpected(track_error(kCommand, "no track"));
  const tssn::Track& read = std::as_const(session.tracks)[*at];
  if (*index >= read.playlists.size()) return std::unexpected(track_error(kCommand, "no such playlist"));
  if (*index == read.active_playlist) return std::unexpected(track_error(kCommand, "that playlist is already active"));
  // The copies keep their time; where the chosen playlist has nothing, the active one keeps its clips.
  auto copies = copy_playlist_range(session, read.playlists[*index], range->start, range->end);
  auto ids = paste_clips(session, *track_id, range->start, std::move(copies), 0, false);
  if (!ids) return std::unexpected(track_error(kCommand, std::move(ids.error())));
  Json answer = Json::object();
  add_field(answer, "clips", std::span<const std::uint64_t>(*ids));
  return answer;
}

TrackOutcome track_designate_target_playlist_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.designate_target_playlist";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  std::optional<std::uint64_t> index;
  if (const Json* given = param_get(params, "index"); given != nullptr && !given->is_null()) {
    index = json_id(*given);
    if (!index) return std::unexpected(track_error(kCommand, "`index` must be a nonnegative integer"));
  }
  tssn::Session& session = engine.session_mut();
  Json list = Json::array();
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(std::as_const(session.tracks), id);
    if (!at) continue;
    const tssn::Track& track = std::as_const(session.tracks)[*at];
    const std::uint64_t target = index.value_or(track.active_playlist);
    if (target >= track.playlists.size()) return std::unexpected(track_error(kCommand, "no such playlist"));
    session.edit.values[playlist_mark_key("target", id)] = static_cast<double>(target);
    Json entry = Json::object();
    add_field(entry, "target", target);
    add_field(entry, "track", id);
    list.push_back(std::move(entry));
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::move(list));
  return answer;
}

TrackOutcome track_show_target_playlist_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.show_target_playlist", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  std::uint64_t shown = 0;
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(std::as_const(session.tracks), id);
    const auto target = target_playlist(session, id);
    if (at && target && show_playlist(session, *at, *target)) ++shown;
  }
  Json answer = Json::object();
  add_field(answer, "shown", shown);
  return answer;
}

TrackOutcome track_toggle_recent_playlist_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.toggle_recent_playlist", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  std::uint64_t toggled = 0;
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(std::as_const(session.tracks), id);
    const auto recent = mark_index(session.edit, playlist_mark_key("recent", id));
    if (at && recent && show_playlist(session, *at, *recent)) ++toggled;
  }
  Json answer = Json::object();
  add_field(answer, "toggled", toggled);
  return answer;
}

}  // namespace tessaphon::engine
