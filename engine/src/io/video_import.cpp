#include "tessaphon/engine/io/video_import.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/io/audio_import.hpp"
#include "tessaphon/engine/io/movie_probe.hpp"
#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

std::string movie_name(const fs::path& path) {
  const std::string stem = file_stem_of(path);
  return !stem.empty() && base::is_valid_utf8(stem) ? stem : std::string("Video");
}

std::string movie_extension(const fs::path& path) {
  std::string ext = path.extension().native();
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  if (ext.empty() || !base::is_valid_utf8(ext)) return "mp4";
  return base::ascii_lower(ext);
}

std::int64_t video_length(double duration, std::uint32_t rate) {
  const double samples = duration * static_cast<double>(rate);
  if (!std::isfinite(samples)) return 1;
  const double longest = static_cast<double>(rate) * kLongestVideoSeconds;
  return static_cast<std::int64_t>(std::max(std::min(std::round(samples), longest), 1.0));
}

bool overlaps(const tssn::Clip& clip, std::int64_t start, std::int64_t end) {
  const std::int64_t clip_end = base::saturating_add(clip.start, clip.length);
  return clip_end > clip.start && clip.start < end && start < clip_end;
}

// The first Video track whose active playlist is free over the span, else a new one on top.
std::expected<std::uint64_t, std::string> video_track_for(tssn::Session& session, const std::string& name,
                                                           std::int64_t start, std::int64_t end) {
  for (const tssn::Track& track : session.tracks) {
    if (track.kind != tssn::TrackKind::Video) continue;
    bool free = track.active_playlist < track.playlists.size();
    if (free) {
      for (const tssn::Clip& clip : track.playlists[track.active_playlist].clips) free = free && !overlaps(clip, start, end);
    }
    if (free) return track.id;
    break;
  }
  auto added = tssn::add_track(session, tssn::TrackKind::Video, tssn::ChannelFormat{}, name);
  if (!added) return added;
  const tssn::TrackList& tracks = session.tracks;
  const auto at = std::find_if(tracks.begin(), tracks.end(), [&](const tssn::Track& t) { return t.id == *added; });
  if (at != tracks.end()) {
    tssn::Track moved = *at;
    session.tracks.erase(at);
    session.tracks.insert(std::as_const(session.tracks).begin(), std::move(moved));
  }
  return added;
}

}  // namespace

std::expected<Json, CommandError> import_video_file(Engine& engine, const fs::path& path,
                                                    std::shared_ptr<const std::string> bytes, std::int64_t start) {
  const std::string name = movie_name(path);
  std::string ext = movie_extension(path);
  if (ext == "mov") ext = "mp4";
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  const auto probe = probe_movie(view);

  // The sound goes in whatever the picture is.
  const std::string sound_name = fmt::format("{} audio.{}", name, ext);
  std::expected<Json, std::string> audio = std::unexpected(std::string());
  if (auto decoded = decode_audio_for_import(sound_name, view, engine.session().sample_rate); !decoded) {
    audio = std::unexpected(decoded.error());
  } else if (auto imported = import_decoded_audio(engine, sound_name, *decoded, path, std::nullopt, start); !imported) {
    audio = std::unexpected(to_text(imported.error()));
  } else {
    audio = std::move(*imported);
  }

  Json answer = Json::object();
  if (!probe) {
    if (!audio)
      return std::unexpected(CommandError::failed(
          fmt::format("{}: {}; no usable audio stream ({})", path.native(), probe.error(), audio.error())));
    add_notice(engine, fmt::format("{}: imported the audio; no picture ({})", name, probe.error()));
    answer["audio"] = std::move(*audio);
    answer["video"] = nullptr;
    add_field(answer, "video_error", probe.error());
    return answer;
  }

  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  const std::string source_path = base::to_utf8_lossy((error ? path : canonical).native());
  tssn::Session& session = engine.session_mut();
  const std::int64_t length = video_length(probe->duration, session.sample_rate);
  auto source_id = tssn::allocate_id(session);
  if (!source_id) return std::unexpected(CommandError::failed(source_id.error()));
  const std::string file_name = fs::path(source_path).filename().native();
  session.videos.push_back({*source_id, base::is_valid_utf8(file_name) ? file_name : std::string("movie"), source_path,
                            probe->width, probe->height, probe->frame_rate, probe->duration, probe->codec});
  auto track = video_track_for(session, name, start, base::saturating_add(start, length));
  if (!track) return std::unexpected(CommandError::failed(track.error()));
  auto clip_id = tssn::allocate_id(session);
  if (!clip_id) return std::unexpected(CommandError::failed(clip_id.error()));
  tssn::Clip clip;
  clip.id = *clip_id;
  clip.name = name;
  clip.start = start;
  clip.length = length;
  clip.content.kind = tssn::ClipContent::Kind::Video;
  clip.content.source = *source_id;
  place_clip_on_track(session, *track, std::move(clip));
  if (!probe->decodable)
    add_notice(engine, fmt::format("{}: {} pictures cannot be shown yet; the Video track shows the clip only", name,
                                   probe->codec));
  if (!audio) add_notice(engine, fmt::format("{}: no usable audio stream ({})", name, audio.error()));

  Json info = Json::object();
  add_field(info, "codec", probe->codec);
  add_field(info, "width", probe->width);
  add_field(info, "height", probe->height);
  info["frame_rate"] = probe->frame_rate;
  info["duration"] = probe->duration;
  Json video = Json::object();
  add_field(video, "track", *track);
  add_field(video, "clip", *clip_id);
  add_field(video, "source", *source_id);
  add_field(video, "length", length);
  video["info"] = std::move(info);
  answer["video"] = std::move(video);
  if (audio) {
    answer["audio"] = std::move(*audio);
    answer["audio_error"] = nullptr;
  } else {
    answer["audio"] = nullptr;
    add_field(answer, "audio_error", audio.error());
  }
  return answer;
}

}  // namespace tessaphon::engine
