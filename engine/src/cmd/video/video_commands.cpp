#include "tessaphon/engine/cmd/video/video_commands.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/clip/clip_collections.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/list_order.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kOffsetCommand = "video.offset";
constexpr std::string_view kOfflineFlag = "video.offline";
constexpr std::int64_t kLatestVideoStart = std::int64_t{1} << 40;

CommandError offset_refusal(std::string text) {
  return CommandError::bad_parameters(std::string(kOffsetCommand), std::move(text));
}

Json finite_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Whether the movie's path is a regular file that the file grant lets the program read.
bool movie_file_found(const std::string& path) {
  if (!check_file_read(std::string_view(path))) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error) && !error;
}

std::uint64_t movie_clip_count(const tssn::Session& session, std::uint64_t movie) {
  std::uint64_t count = 0;
  for (const auto& track : session.tracks) {
    for (const auto& clip : active_clips(track)) {
      if (clip.content.kind == tssn::ClipContent::Kind::Video && clip.content.source == movie) ++count;
    }
  }
  return count;
}

}  // namespace

std::expected<Json, CommandError> video_offset_command(Engine& engine, const Json& params) {
  const auto at = parse_position_arg(engine, kOffsetCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  if (!*at) return std::unexpected(offset_refusal("`at` required"));
  const auto named = resolve_track_arg(engine, kOffsetCommand, params, "track");
  if (!named) return std::unexpected(named.error());
  std::uint64_t track_id = 0;
  if (*named) {
    track_id = **named;
  } else {
    const tssn::Track* video = nullptr;
    for (const auto& track : engine.session().tracks) {
      if (track.kind == tssn::TrackKind::Video) {
        video = &track;
        break;
      }
    }
    if (video == nullptr) return std::unexpected(offset_refusal("the session has no Video track"));
    track_id = video->id;
  }

  // Every check reads the open session, so a refusal leaves even the revision as it was.
  const tssn::Track* track = tssn::find_track(engine.session().tracks, track_id);
  if (track == nullptr) return std::unexpected(offset_refusal("no such track"));
  if (track->kind != tssn::TrackKind::Video) return std::unexpected(offset_refusal("`" + track->name + "` is not a Video track"));
  if (track->active_playlist >= track->playlists.size()) return std::unexpected(offset_refusal("the track has no playlist"));
  const auto earliest = earliest_video_clip_start(track->playlists[track->active_playlist].clips.get());
  if (!earliest) return std::unexpected(offset_refusal("the Video track has no clips"));
  const std::int64_t start = std::max<std::int64_t>(**at, 0);
  const std::int64_t shift = base::saturating_sub(start, *earliest);
  const std::size_t active = track->active_playlist;
  tssn::Session& session = engine.session_mut();
  tssn::Playlist& playlist = tssn::find_track(session.tracks, track_id)->playlists[active];
  for (auto& clip : playlist.clips.mut())
    clip.start = std::clamp<std::int64_t>(base::saturating_add(clip.start, shift), 0, kLatestVideoStart);
  tssn::sort_playlist_clips(playlist);
  return Json{{"track", track_id}, {"start", start}, {"moved_by", shift}};
}

std::expected<Json, CommandError> video_online_command(Engine& engine, const Json& params) {
  auto& flags = engine.session_mut().edit.flags;
  bool online = flags.contains(kOfflineFlag);  // a toggle turns an offline session online
  if (const Json* value = param_get(params, "value"); value != nullptr && value->is_boolean()) online = value->get<bool>();
  if (online) {
    flags.erase(std::string(kOfflineFlag));
  } else {
    flags.emplace(kOfflineFlag);
  }
  return Json{{"value", online}};
}

std::expected<Json, CommandError> video_list_command(Engine& engine, const Json&) {
  const tssn::Session& session = engine.session();
  Json videos = Json::array();
  for (const auto& movie : session.videos) {
    videos.push_back(Json{{"id", movie.id},
                          {"name", movie.name},
                          {"path", movie.path},
                          {"width", movie.width},
                          {"height", movie.height},
                          {"frame_rate", finite_or_null(movie.frame_rate)},
                          {"duration", finite_or_null(movie.duration)},
                          {"codec", movie.codec},
                          {"clips", movie_clip_count(session, movie.id)},
                          {"file_found", movie_file_found(movie.path)},
                          {"offline", nullptr}});
  }
  return Json{{"videos", std::move(videos)}, {"online", !session.edit.flags.contains(kOfflineFlag)}};
}

}  // namespace tessaphon::engine
